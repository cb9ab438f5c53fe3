# The libraries Debian ships for Linux only, built for mingw-w64 by cmake/windows-deps.sh (`make windows` runs
# it) as static libraries into one prefix: find_package and pkg_check_modules find them there, by the same calls
# that find the Linux ones in /usr, and never a Linux library.
set(VARNWAV_WINDOWS_DEPS_PREFIX ${PROJECT_BINARY_DIR}/deps/prefix CACHE PATH
    "The prefix of the libraries built for mingw-w64 by cmake/windows-deps.sh")
if(NOT EXISTS ${VARNWAV_WINDOWS_DEPS_PREFIX}/built)
  message(FATAL_ERROR "${VARNWAV_WINDOWS_DEPS_PREFIX} holds no libraries: run cmake/windows-deps.sh "
                      "${PROJECT_BINARY_DIR}/deps JOBS first (make windows does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VARNWAV_WINDOWS_DEPS_PREFIX})

# pkg-config reads the prefix's files and mingw's (zlib), never the Linux ones, and names a library's own
# dependencies too (--static), since each one here is linked statically.
set(ENV{PKG_CONFIG_LIBDIR} "${VARNWAV_WINDOWS_DEPS_PREFIX}/lib/pkgconfig:/usr/${VARNWAV_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)
# A library named without its file is taken as a static archive: an import library (libz.dll.a beside libz.a)
# would make a program need that DLL on the user's machine.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# A library built anew may name other dependencies: its pkg-config answers are asked again, not taken from the
# cache.
set(_deps_built ${VARNWAV_WINDOWS_DEPS_PREFIX}/built)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_deps_built})
file(READ ${_deps_built} _deps_built_now)
string(SHA256 _deps_built_now "${_deps_built_now}")  # a cache value of one line
if(NOT _deps_built_now STREQUAL "${VARNWAV_WINDOWS_DEPS_BUILT}")
  get_cmake_property(_cached CACHE_VARIABLES)
  list(FILTER _cached INCLUDE REGEX "^__pkg_config_checked_")
  foreach(variable IN LISTS _cached)
    unset(${variable} CACHE)
  endforeach()
  set(VARNWAV_WINDOWS_DEPS_BUILT "${_deps_built_now}" CACHE INTERNAL
      "The prefix's libraries as the configure last saw them")
endif()
