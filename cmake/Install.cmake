# What `make install` / `cmake --install` put under the prefix (and dist/debian/make-packages packages).
# The layout is the build tree's own (bin/, lib/varnwav/), so the binaries' $ORIGIN-relative RUNPATHs hold in
# both without a rewrite at install time.
include(CMakePackageConfigHelpers)

set(VARNWAV_INCLUDE_SUBDIR include)
set(VARNWAV_CMAKE_SUBDIR lib/cmake/VarnWav)
set(VARNWAV_DOC_SUBDIR share/doc/varnwav)

install(TARGETS varnhost RUNTIME DESTINATION bin)
install(TARGETS VarnWav tovcore tovmediatypes tovui tovuiwindow krui pell LIBRARY DESTINATION ${VARNWAV_LIB_SUBDIR})

# The host API: what a host includes to load the module and call it.
install(FILES ${PROJECT_SOURCE_DIR}/host/VarnRequests.h ${PROJECT_SOURCE_DIR}/host/VarnSelectors.h
              ${PROJECT_SOURCE_DIR}/host/VarnValues.h
        DESTINATION ${VARNWAV_INCLUDE_SUBDIR}/varnwav)

# find_package(VarnWav): the API as VarnWav::api, the module as VarnWav::module and VarnWav_MODULE.
set(VARNWAV_MODULE_FILE ${VARNWAV_LIB_SUBDIR}/VarnWav.varn)
configure_package_config_file(${PROJECT_SOURCE_DIR}/dist/VarnWavConfig.cmake.in
  ${PROJECT_BINARY_DIR}/dist/VarnWavConfig.cmake
  INSTALL_DESTINATION ${VARNWAV_CMAKE_SUBDIR}
  PATH_VARS VARNWAV_INCLUDE_SUBDIR VARNWAV_LIB_SUBDIR VARNWAV_MODULE_FILE)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/dist/VarnWavConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/dist/VarnWavConfig.cmake ${PROJECT_BINARY_DIR}/dist/VarnWavConfigVersion.cmake
        DESTINATION ${VARNWAV_CMAKE_SUBDIR})

# pkg-config: written at install time with the prefix of that install (`cmake --install --prefix`, /usr in the
# package), as pkg-config expects: PKG_CONFIG_SYSROOT_DIR is put in front of it, and a tree moved elsewhere
# answers with `pkg-config --define-prefix`, which takes the prefix from where the .pc file lies.
install(CODE "
  set(VARNWAV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(VARNWAV_INCLUDE_SUBDIR \"${VARNWAV_INCLUDE_SUBDIR}\")
  set(VARNWAV_LIB_SUBDIR \"${VARNWAV_LIB_SUBDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/varnwav.pc.in\" \"${PROJECT_BINARY_DIR}/dist/varnwav.pc\" @ONLY)
")
# Its content is the same on every architecture (headers, and the module in lib/varnwav/): share/pkgconfig.
install(FILES ${PROJECT_BINARY_DIR}/dist/varnwav.pc DESTINATION share/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/dist/varnhost.1 DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/dist/varnhost.bash-completion DESTINATION share/bash-completion/completions
        RENAME varnhost)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${VARNWAV_DOC_SUBDIR})

# make package: the Debian packages varnwav and varnwav-dev of the same tree under /usr, by
# dist/debian/make-packages (dpkg-deb, dpkg-shlibdeps).
