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

# A platform stand-in: a shared library with the host's headers as its interface.
function(varn_platform_library name)
  varn_sources(srcs platform/${name})
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/host)
  varn_warnings(${name})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
endfunction()
