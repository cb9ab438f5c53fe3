# The hardening flags Debian builds its packages with (dpkg-buildflags, all features): stack protector, format
# checks, _FORTIFY_SOURCE, read-only relocations bound at load (-z relro -z now). Only in optimised builds for
# Linux without the sanitizers or the fuzzer: _FORTIFY_SOURCE needs optimisation, and the sanitizers bring
# their own checks. Only the hardening flags are taken, not dpkg's -O2 -g or its path maps.
if(UNIX AND NOT VARNWAV_SANITIZE AND NOT VARNWAV_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  find_program(VARNWAV_DPKG_BUILDFLAGS dpkg-buildflags)
  if(VARNWAV_DPKG_BUILDFLAGS)
    set(_varn_hardening_compile)
    set(_varn_hardening_link)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${VARNWAV_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE _varn_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(_varn_flags UNIX_COMMAND "${_varn_flags}")
      foreach(flag IN LISTS _varn_flags)
        if(flag MATCHES "^-Wl,")
          list(APPEND _varn_hardening_link ${flag})
        elseif(flag MATCHES "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format-security)")
          list(APPEND _varn_hardening_compile ${flag})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _varn_hardening_compile)
    list(REMOVE_DUPLICATES _varn_hardening_link)
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${_varn_hardening_compile}>")
    add_link_options(${_varn_hardening_link})
  endif()
endif()
