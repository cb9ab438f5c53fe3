# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, for std::thread and
# std::mutex). Used by `make windows`: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNWAV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNWAV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNWAV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNWAV_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VARNWAV_MINGW_TRIPLE})

# Programs run on the build machine; libraries, headers and packages come from the target's root only, so no
# Linux library is ever found for Windows.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are listed and run under Wine (cmake/Windows.cmake wraps it).
find_program(VARNWAV_WINE wine REQUIRED)
