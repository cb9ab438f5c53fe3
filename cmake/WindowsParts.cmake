# The parts of the Windows build beside the module and the platform libraries: the host objects the tests load
# the module with, and the test suites, run under Wine by `make windows-check`.
if(NOT VARNWAV_TESTS)
  return()
endif()

# GoogleTest from the googletest package's sources, built with the cross compiler.
set(VARNWAV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VARNWAV_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest, ...

# The host objects and module loading. The files that need POSIX calls (standard streams, output files, the
# container probe, the words for a file's problem) serve varnhost's commands alone, which this build does not
# make yet.
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildInfo.h.in ${PROJECT_BINARY_DIR}/varnhost/generated/BuildInfo.h @ONLY)
varn_sources(HOST_CORE_SOURCES varnhost/host varnhost/host/win)
list(FILTER HOST_CORE_SOURCES EXCLUDE REGEX "/(ContainerProbe|FileProblem|OutputFile|StandardStreams)\\.cpp$")
add_library(varnhost_core STATIC ${HOST_CORE_SOURCES})
target_include_directories(varnhost_core PUBLIC ${PROJECT_SOURCE_DIR}/varnhost/host ${PROJECT_SOURCE_DIR}/varnhost
                                                ${PROJECT_SOURCE_DIR}/host ${PROJECT_BINARY_DIR}/varnhost/generated)
target_include_directories(varnhost_core PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(varnhost_core PUBLIC tovcore tovui)
varn_warnings(varnhost_core)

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
  VARNWAV_BINARY_DIR="${PROJECT_BINARY_DIR}")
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

set(_tests ${PROJECT_SOURCE_DIR}/tests)
file(GLOB _unit_tests CONFIGURE_DEPENDS ${_tests}/unit/*.cpp)
file(GLOB _windows_unit_tests CONFIGURE_DEPENDS ${_tests}/windows/unit/*.cpp)
varn_windows_test_suite(windows_unit_tests FILES ${_unit_tests} ${_windows_unit_tests} LIBS varnwav_code)

file(GLOB _platform_tests CONFIGURE_DEPENDS ${_tests}/platform/*.cpp)
# A small tmpfs that fills, and the ELF loader's handles: Linux's own; the terminal dialog has no console form yet.
list(FILTER _platform_tests EXCLUDE REGEX "/(ByteStreamsTest|NodeArchiveTest|DialogControlsTest)\\.cpp$")
# On Windows every UTF-16 text but one with a NUL is a name (tests/windows/module has those names).
varn_windows_test_suite(windows_platform_tests FILES ${_platform_tests} LIBS tovcore tovmediatypes tovui krui pell
  FILTER "-File.ANameWithoutAnExactByteFormNamesNoFile")

file(GLOB _module_tests CONFIGURE_DEPENDS ${_tests}/module/*.cpp)
# Device nodes, FIFOs, a small tmpfs, POSIX permissions and byte names: Linux's own cases (tests/windows/module has
# Windows' own: device names, a file held open, names beyond the BMP).
list(FILTER _module_tests EXCLUDE REGEX "/(ExportReplaceTest|ExportWriteTest|ImportOpenTest|FileNamesTest)\\.cpp$")
file(GLOB _windows_module_tests CONFIGURE_DEPENDS ${_tests}/windows/module/*.cpp)
# Two cases ask POSIX tools (nm, truncate) through the shell; the Windows suite reads the export table itself.
varn_windows_test_suite(windows_module_tests FILES ${_module_tests} ${_windows_module_tests} LIBS tovui krui version
  FILTER "-ModuleExports.OnlyVarnInterface:ImportRead.AFileCutShortByAnotherProcessFailsTheReadsPastItsNewEnd")
