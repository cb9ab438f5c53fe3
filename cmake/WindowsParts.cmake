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

# The host objects and module loading, the part of varnhost the tests use, by name: varnhost's other files
# (standard streams, output files, probes, stable storage, the words for a file's problem) call POSIX and serve
# its commands alone, which this build does not make yet.
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildInfo.h.in ${PROJECT_BINARY_DIR}/varnhost/generated/BuildInfo.h @ONLY)
set(HOST_CORE_SOURCES)
foreach(name HostObjects HostSession HostSampleCodec OpenedFile ExportTarget Progress win/PluginModule_WIN)
  list(APPEND HOST_CORE_SOURCES ${PROJECT_SOURCE_DIR}/varnhost/host/${name}.cpp)
endforeach()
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
# name (tests/windows/module has those names). Not here: the streams on a small tmpfs, the ELF loader's
# handles, and the terminal dialog, which has no console form yet.
varn_test_files(_platform_tests platform CoreServices DialogLayout)
varn_windows_test_suite(windows_platform_tests FILES ${_platform_tests} LIBS tovcore tovmediatypes tovui krui pell
  FILTER "-File.ANameWithoutAnExactByteFormNamesNoFile")

# Not here: device nodes, FIFOs, a small tmpfs, POSIX owners and permissions and byte names. Two cases ask POSIX
# tools (nm, truncate) through the shell; the Windows suite reads the export table itself.
varn_test_files(_module_tests module DefaultFormat Dispatch ExportDescription ExportStart FuzzReplay Identity
  ImportRead LargeFileRead LargeFileWrite SettingsDialog WrittenTypesReadBack)
varn_windows_test_suite(windows_module_tests FILES ${_module_tests} LIBS tovui krui version
  FILTER "-ModuleExports.OnlyVarnInterface:ImportRead.AFileCutShortByAnotherProcessFailsTheReadsPastItsNewEnd")
