# Debian's hardening flags from dpkg-buildflags (fortified C library calls, stack protector, format checks,
# relocations read-only and bound at start-up), for every target; the optimisation and debug flags stay those of
# the build type. Not with the sanitizers or the fuzzers, and the fortified calls not without optimisation.
# Its -ffile-prefix-map, made from the source folder, and one for the build folder keep both folders' names out
# of the program's debug information, which its build ID hashes: the same commit gives the same bytes anywhere.
option(ORVEX_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
if(ORVEX_HARDENING AND NOT ORVEX_SANITIZE AND NOT ORVEX_FUZZ)
  find_program(ORVEX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(ORVEX_DPKG_BUILDFLAGS)
    # A packager's own choice in the environment wins; otherwise every hardening feature.
    if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
      set(orvex_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    else()
      set(orvex_maint_options "hardening=+all")
    endif()
    set(orvex_hardening_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${orvex_maint_options}"
          ${ORVEX_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O|g)")
      if(kind STREQUAL "CXXFLAGS" AND NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
        list(APPEND flags "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
      endif()
      foreach(flag IN LISTS flags)
        if(kind STREQUAL "LDFLAGS")
          add_link_options(${flag})
        elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
          add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
        else()
          add_compile_options(${flag})
        endif()
      endforeach()
      list(APPEND orvex_hardening_flags ${flags})
    endforeach()
    list(JOIN orvex_hardening_flags " " orvex_hardening_flags)
    message(STATUS "Hardening flags (dpkg-buildflags): ${orvex_hardening_flags}")
  else()
    message(STATUS "Hardening flags: none, as dpkg-buildflags (package dpkg-dev) was not found")
  endif()
endif()
