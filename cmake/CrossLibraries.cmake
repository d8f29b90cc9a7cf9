# The cross builds' SDL2, SDL2_ttf, SDL2_mixer, HarfBuzz and FreeType (the browser's and Windows's): static
# libraries built from Debian's sources into ORVEX_CROSS_PREFIX by scripts/web.sh or scripts/windows.sh, linked by
# full path (for the browser a -l name would make emcc fetch a port of its own instead), on Windows with the
# system libraries they use.
include_guard(GLOBAL)
if(NOT ORVEX_CROSS_PREFIX)
  message(FATAL_ERROR "ORVEX_CROSS_PREFIX must name the folder the cross-built libraries were installed into")
endif()
if(WIN32)
  set(orvex_cross_script scripts/windows.sh)
  set(orvex_cross_system_libraries
    m kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32 dinput8)
  set(orvex_cross_text_libraries usp10 rpcrt4)
else()
  set(orvex_cross_script scripts/web.sh)
  set(orvex_cross_system_libraries)
  set(orvex_cross_text_libraries)
endif()
# An imported target for the libraries given: lib*.a files of the prefix, and the system's by name.
function(orvex_cross_library target)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(files)
    foreach(name IN LISTS ARGN)
      if(name MATCHES "^lib.*\\.a$")
        if(NOT EXISTS ${ORVEX_CROSS_PREFIX}/lib/${name})
          message(FATAL_ERROR "${ORVEX_CROSS_PREFIX}/lib/${name} is missing; ${orvex_cross_script} builds it")
        endif()
        list(APPEND files ${ORVEX_CROSS_PREFIX}/lib/${name})
      else()
        list(APPEND files ${name})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${ORVEX_CROSS_PREFIX}/include/SDL2;${ORVEX_CROSS_PREFIX}/include"
      INTERFACE_LINK_LIBRARIES "${files}")
  endif()
endfunction()
orvex_cross_library(SDL2::SDL2 libSDL2.a ${orvex_cross_system_libraries})
orvex_cross_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a libharfbuzz.a libfreetype.a libSDL2.a
  ${orvex_cross_system_libraries} ${orvex_cross_text_libraries})
orvex_cross_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a libSDL2.a ${orvex_cross_system_libraries})
