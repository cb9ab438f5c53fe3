# The Windows build (cmake/mingw-w64-x86_64.cmake): everything a host needs lies in one folder, bin/, since
# Windows finds the libraries a program links beside the program, and the runtime (libstdc++, libgcc,
# winpthread) is linked statically into each binary, so that the folder runs on a Windows machine as it is.
set(VARNWAV_LIB_SUBDIR bin)
set(VARNWAV_LIB_OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
add_link_options(-static)
# A DLL exports its own symbols (mingw's auto-export, see host/tovcore/Api.h), never those of the static runtime
# or of another static library linked into it.
add_link_options(-Wl,--exclude-libs,ALL)
enable_language(RC)  # the module's resources

# Unicode Win32 calls (the W forms), no min/max macros, Windows 7 and later (ReplaceFileW, SetFileInformation).
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeps.cmake)  # pugixml, libebur128, cairo, ...

# Test programs run under Wine, in a prefix of this build's own (made on first use), quiet unless asked.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/wine-run CONTENT [=[#!/bin/sh
export WINEPREFIX="${WINEPREFIX:-@PROJECT_BINARY_DIR@/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine finds its server by a folder in $TMPDIR: a test's own TMPDIR would start a server of its own.
unset TMPDIR
exec "@VARNWAV_WINE@" "$@"
]=] @ONLY)
file(CHMOD ${PROJECT_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
