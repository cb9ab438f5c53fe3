# The parts of the Windows build beside the module and the platform libraries: varnhost.exe, the package, and
# the test suites, run under Wine by `make windows-check`.

add_subdirectory(varnhost)

# The package for a Windows host: varnhost.exe, the module, the platform DLLs it links, the host API headers and
# the documents, in one zip (`make windows-package`, `make package`; written with every build of build-windows).
set(VARNWAV_WINDOWS_PACKAGE ${PROJECT_BINARY_DIR}/packages/varnwav-${PROJECT_VERSION}-win64.zip)
set(_package_root ${PROJECT_BINARY_DIR}/packages/varnwav-${PROJECT_VERSION}-win64)
set(_package_targets varnhost VarnWav tovcore tovmediatypes tovui tovuiwindow krui pell)
set(_package_files varnhost.exe VarnWav.varn)
set(_package_inputs)
foreach(target ${_package_targets})
  list(APPEND _package_inputs $<TARGET_FILE:${target}>)
  if(NOT target MATCHES "^(varnhost|VarnWav)$")
    list(APPEND _package_files ${target}.dll)
  endif()
endforeach()
set(_package_documents ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(_package_headers ${PROJECT_SOURCE_DIR}/host/VarnRequests.h ${PROJECT_SOURCE_DIR}/host/VarnValues.h
                     ${PROJECT_SOURCE_DIR}/host/VarnSelectors.h)
add_custom_command(OUTPUT ${VARNWAV_WINDOWS_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_package_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_package_root}/include/varnwav
  COMMAND ${CMAKE_COMMAND} -E copy ${_package_inputs} ${_package_documents} ${_package_root}
  COMMAND ${CMAKE_COMMAND} -E copy ${_package_headers} ${_package_root}/include/varnwav
  COMMAND ${CMAKE_COMMAND} -E tar cf ${VARNWAV_WINDOWS_PACKAGE} --format=zip varnwav-${PROJECT_VERSION}-win64
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packages
  DEPENDS ${_package_targets} ${_package_documents} ${_package_headers}
  COMMENT "Packing ${VARNWAV_WINDOWS_PACKAGE}"
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${VARNWAV_WINDOWS_PACKAGE})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(NOT VARNWAV_TESTS)
  return()
endif()

# GoogleTest from the googletest package's sources, built with the cross compiler.
set(VARNWAV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VARNWAV_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest, ...

enable_testing()
include(GoogleTest)

add_library(varn_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/TestFiles.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/WavBuilder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ImportProbe.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/FuzzSeeds.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/win/SystemFiles_WIN.cpp)
target_include_directories(varn_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR})
target_link_libraries(varn_test_support PUBLIC varnhost_core tovcore tovui GTest::gtest)
target_compile_definitions(varn_test_support PUBLIC
  VARNWAV_MODULE_PATH="$<TARGET_FILE:VarnWav>"
  VARNWAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  VARNWAV_BINARY_DIR="${PROJECT_BINARY_DIR}"
  VARNWAV_VERSION="${PROJECT_VERSION}")
varn_warnings(varn_test_support)

# A suite of the Linux build's test files that hold no POSIX calls, with the Windows-only tests beside them.
# Each test runs in a Wine process of its own, as each runs in a process of its own on Linux.
function(varn_windows_test_suite name)
  cmake_parse_arguments(ARG "" "FILTER" "FILES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_FILES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} varn_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR})
  varn_warnings(${name})
  add_dependencies(${name} VarnWav)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_FILTER "${ARG_FILTER}" DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 120)
endfunction()

# The Linux build's test files that hold no POSIX calls, by name, so that a new Linux test that needs POSIX
# never breaks this build; tests/windows/ holds Windows' own.
set(_tests ${PROJECT_SOURCE_DIR}/tests)
function(varn_test_files out dir)
  list(TRANSFORM ARGN PREPEND ${_tests}/${dir}/)
  list(TRANSFORM ARGN APPEND Test.cpp)
  file(GLOB windows CONFIGURE_DEPENDS ${_tests}/windows/${dir}/*.cpp)
  set(${out} ${ARGN} ${windows} PARENT_SCOPE)
endfunction()

varn_test_files(_unit_tests unit Convert ExportSizeEstimate FormatChunkDecoder FormatTagNames HostAgreesWithPlugIn
  HostSampleCodec LocalizedText ModuleLifetime ProgressLine RiffChunkReader RiffWriterLayout RiffWriterMetadata
  SampleTypes SettingsRecord SettingsText)
varn_windows_test_suite(windows_unit_tests FILES ${_unit_tests} LIBS varnwav_code)

# CoreServices' case of a name without a byte form is Linux's: on Windows every UTF-16 text without a NUL is a
# name (tests/windows/module has those names). Not here: the streams on a small tmpfs, the ELF loader's handles.
varn_test_files(_platform_tests platform CoreServices DialogControls DialogLayout)
varn_windows_test_suite(windows_platform_tests FILES ${_platform_tests} LIBS tovcore tovmediatypes tovui krui pell
  FILTER "-File.ANameWithoutAnExactByteFormNamesNoFile")

# Not here: device nodes, FIFOs, a small tmpfs, POSIX owners and permissions and byte names. Two cases ask POSIX
# tools (nm, truncate) through the shell; the Windows suite reads the export table itself.
varn_test_files(_module_tests module CrossPlatform DefaultFormat Dispatch ExportDescription ExportStart FuzzReplay Identity
  ImportRead LargeFileRead LargeFileWrite SettingsDialog WrittenTypesReadBack)
varn_windows_test_suite(windows_module_tests FILES ${_module_tests} LIBS tovui krui version
  FILTER "-ModuleExports.OnlyVarnInterface:ImportRead.AFileCutShortByAnotherProcessFailsTheReadsPastItsNewEnd")

# The libraries varnhost links, as cmake/windows-deps.sh built them for Windows, each on what varnhost asks of it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
file(GLOB _library_tests CONFIGURE_DEPENDS ${_tests}/windows/libraries/*.cpp)
varn_windows_test_suite(windows_library_tests FILES ${_library_tests}
  LIBS PkgConfig::EBUR128 PkgConfig::CAIRO CLI11::CLI11 nlohmann_json::nlohmann_json)

# The settings window, on an X display in a Wine prefix of its own (tests/windows/with-display), in one run
# of its suite; and without a display, in the shared prefix, whose Wine server has none.
file(GLOB _window_tests CONFIGURE_DEPENDS ${_tests}/windows/window/*.cpp)
add_executable(windows_window_tests ${_window_tests})
target_link_libraries(windows_window_tests PRIVATE tovuiwindow tovui varn_test_support GTest::gtest GTest::gtest_main)
varn_warnings(windows_window_tests)
add_dependencies(windows_window_tests VarnWav)
add_test(NAME windows_window_tests.OnADisplay
  COMMAND ${_tests}/windows/with-display ${PROJECT_BINARY_DIR}/wine-window $<TARGET_FILE:windows_window_tests>
          --gtest_filter=-WindowWithoutDisplay.* --gtest_brief=1)
add_test(NAME windows_window_tests.WithoutADisplay
  COMMAND env -u DISPLAY ${PROJECT_BINARY_DIR}/wine-run $<TARGET_FILE:windows_window_tests>
          --gtest_filter=WindowWithoutDisplay.* --gtest_brief=1)
set_tests_properties(windows_window_tests.OnADisplay windows_window_tests.WithoutADisplay PROPERTIES TIMEOUT 180)

# A binary that needs a DLL of neither Windows nor the build would not start on a clean Windows machine.
find_program(VARNWAV_OBJDUMP ${VARNWAV_MINGW_TRIPLE}-objdump REQUIRED)
find_path(VARNWAV_SYSTEM_DLL_DIR kernel32.dll PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_test(NAME windows_binaries.ImportOnlyWindowsOwnDllsAndTheBuildsOwn
  COMMAND ${_tests}/windows/check-imports ${VARNWAV_OBJDUMP} ${VARNWAV_SYSTEM_DLL_DIR} ${PROJECT_BINARY_DIR}/bin)

# The zip holds varnhost.exe and what a Windows host needs, and nothing else; its module is the one the suites
# test.
add_test(NAME windows_package.HoldsVarnhostTheModuleItsLibrariesTheHostApiAndTheDocuments
  COMMAND sh -c "echo \"<$(${CMAKE_COMMAND} -E tar tf '${VARNWAV_WINDOWS_PACKAGE}' | LC_ALL=C sort | tr '\\n' ' ')>\"")
set(_package_listing)
foreach(entry ${_package_files} README.md LICENSE CHANGELOG.md include/varnwav/VarnRequests.h
              include/varnwav/VarnValues.h include/varnwav/VarnSelectors.h)
  list(APPEND _package_listing varnwav-${PROJECT_VERSION}-win64/${entry})
endforeach()
list(APPEND _package_listing varnwav-${PROJECT_VERSION}-win64/ varnwav-${PROJECT_VERSION}-win64/include/
     varnwav-${PROJECT_VERSION}-win64/include/varnwav/)
list(SORT _package_listing)
list(JOIN _package_listing " " _package_expected)
set_tests_properties(windows_package.HoldsVarnhostTheModuleItsLibrariesTheHostApiAndTheDocuments PROPERTIES
  PASS_REGULAR_EXPRESSION "<${_package_expected} >")
