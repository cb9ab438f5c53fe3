# Sources are collected per folder so that adding a file needs no edit here.
function(varn_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(varn_warnings target)
  # C++ only: the module also holds an assembler file (its embedded resources).
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${VARNWAV_WARNINGS}>")
endfunction()

# A platform stand-in: a shared library with the host's headers as its interface. Its portable sources lie in
# platform/NAME/, those of one platform in platform/NAME/linux/ or platform/NAME/win/.
function(varn_platform_library name)
  varn_sources(srcs platform/${name} platform/${name}/${VARNWAV_PLATFORM_DIR})
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/host PRIVATE ${PROJECT_SOURCE_DIR}/platform/${name})
  varn_warnings(${name})
  varn_shipped_library(${name})
  if(UNIX)
    # Every shared library names libc and what else it is linked with, also one that calls none of it, as
    # Debian's tools expect of a library; every symbol it uses is resolved at link time.
    target_link_options(${name} PRIVATE LINKER:--no-as-needed LINKER:-z,defs)
  endif()
endfunction()

# A library that ships in lib/varnwav/: built there, and finding its neighbours through $ORIGIN.
function(varn_shipped_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VARNWAV_LIB_OUTPUT_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${VARNWAV_LIB_OUTPUT_DIR}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  if(WIN32 AND NOT target STREQUAL "VarnWav")
    set_target_properties(${target} PROPERTIES PREFIX "")  # tovcore.dll, as Windows names libraries
  endif()
endfunction()
