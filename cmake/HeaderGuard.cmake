# Fails the configure step when a header, or a source of the game, names SDL: the game sees only the
# windowing layer's own types, and SDL stays behind the .cpp files of platform/.
function(orvex_forbid_sdl_in_headers)
  file(GLOB_RECURSE headers
    ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/game/*.h
    ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/input/*.h)
  file(GLOB_RECURSE game_sources
    ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/input/*.cpp)
  foreach(f IN LISTS headers game_sources)
    file(STRINGS ${f} hits REGEX "(#include[ \t]*[<\"]SDL|SDL_[A-Za-z])")
    if(hits)
      message(FATAL_ERROR "${f} names SDL; keep SDL behind the .cpp files of platform/: ${hits}")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers} ${game_sources})
endfunction()
