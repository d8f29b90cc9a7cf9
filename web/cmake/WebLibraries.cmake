# The browser build's SDL2, SDL2_ttf, SDL2_mixer, HarfBuzz and FreeType: static libraries built from Debian's sources
# into ORVEX_WEB_PREFIX, linked by full path (a -l name would make emcc fetch a port of its own instead).
include_guard(GLOBAL)
if(NOT ORVEX_WEB_PREFIX)
  message(FATAL_ERROR "ORVEX_WEB_PREFIX must name the folder the web libraries were installed into")
endif()
function(orvex_web_library target)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(files)
    foreach(name IN LISTS ARGN)
      if(NOT EXISTS ${ORVEX_WEB_PREFIX}/lib/${name})
        message(FATAL_ERROR "${ORVEX_WEB_PREFIX}/lib/${name} is missing; scripts/web.sh builds it")
      endif()
      list(APPEND files ${ORVEX_WEB_PREFIX}/lib/${name})
    endforeach()
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${ORVEX_WEB_PREFIX}/include/SDL2;${ORVEX_WEB_PREFIX}/include"
      INTERFACE_LINK_LIBRARIES "${files}")
  endif()
endfunction()
orvex_web_library(SDL2::SDL2 libSDL2.a)
orvex_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a libharfbuzz.a libfreetype.a libSDL2.a)
orvex_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a libSDL2.a)
