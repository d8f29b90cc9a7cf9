# Fails the configure step when the code's layering is broken: a header, or a source of the game, names SDL
# (the game sees only the windowing layer's own types, and SDL stays behind the .cpp files of platform/); a
# file of platform/ includes the game (game/, ui/, input/); or a room of platform/ includes a room above its
# own. Also run as a script on another tree: cmake -DORVEX_GUARD_ROOT=<tree> -P cmake/HeaderGuard.cmake.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.21)
endif()

# The floors of platform/, from the ground up, the rooms of one floor separated by commas: a room includes its
# own files and those of rooms on lower floors, never one on its own floor or above, so that no two rooms
# include each other.
set(ORVEX_PLATFORM_FLOORS
  base
  drawing,sound,controls
  window
  app)

function(orvex_forbid_sdl_in_headers)
  if(ARGC GREATER 0)
    set(root ${ARGV0})
  else()
    set(root ${CMAKE_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE headers
    ${root}/platform/*.h ${root}/game/*.h ${root}/ui/*.h ${root}/input/*.h)
  file(GLOB_RECURSE game_sources ${root}/game/*.cpp ${root}/ui/*.cpp ${root}/input/*.cpp)
  foreach(f IN LISTS headers game_sources)
    file(STRINGS ${f} hits REGEX "(#include[ \t]*[<\"]SDL|SDL_[A-Za-z])")
    if(hits)
      message(FATAL_ERROR "${f} names SDL; keep SDL behind the .cpp files of platform/: ${hits}")
    endif()
  endforeach()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers} ${game_sources})
  endif()
endfunction()

# The floor of a room of platform/ in `out`; fails on a room that has none.
function(orvex_platform_floor room file out)
  set(floor 0)
  foreach(rooms IN LISTS ORVEX_PLATFORM_FLOORS)
    string(REPLACE "," ";" rooms "${rooms}")
    if(room IN_LIST rooms)
      set(${out} ${floor} PARENT_SCOPE)
      return()
    endif()
    math(EXPR floor "${floor} + 1")
  endforeach()
  message(FATAL_ERROR "${file}: platform/${room}/ is no room of platform/; give it a floor in "
    "ORVEX_PLATFORM_FLOORS (cmake/HeaderGuard.cmake) and HACKING.md")
endfunction()

function(orvex_forbid_upward_includes)
  if(ARGC GREATER 0)
    set(root ${ARGV0})
  else()
    set(root ${CMAKE_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE files RELATIVE ${root}/platform ${root}/platform/*.h ${root}/platform/*.cpp)
  set(read "")
  foreach(f IN LISTS files)
    list(APPEND read ${root}/platform/${f})
    if(NOT f MATCHES "^([^/]+)/")
      message(FATAL_ERROR "${root}/platform/${f} stands in no room; each file of platform/ goes in a room")
    endif()
    set(room ${CMAKE_MATCH_1})
    orvex_platform_floor(${room} ${root}/platform/${f} floor)
    file(STRINGS ${root}/platform/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](platform|game|ui|input)/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "(platform|game|ui|input)/([^/\">]*)" named "${line}")
      if(NOT CMAKE_MATCH_1 STREQUAL "platform")
        message(FATAL_ERROR "${root}/platform/${f} includes the game (${CMAKE_MATCH_1}/); platform/ stands "
          "under the game and knows nothing of it: ${line}")
      endif()
      set(to ${CMAKE_MATCH_2})
      if(to STREQUAL room)
        continue()
      endif()
      orvex_platform_floor(${to} ${root}/platform/${f} to_floor)
      if(NOT to_floor LESS floor)
        message(FATAL_ERROR "${root}/platform/${f} includes platform/${to}/, which stands on floor ${to_floor}, "
          "not below platform/${room}/ (floor ${floor}); a room includes only rooms below it: ${line}")
      endif()
    endforeach()
  endforeach()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${read})
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ORVEX_GUARD_ROOT)
    message(FATAL_ERROR "usage: cmake -DORVEX_GUARD_ROOT=<tree> -P cmake/HeaderGuard.cmake")
  endif()
  orvex_forbid_sdl_in_headers(${ORVEX_GUARD_ROOT})
  orvex_forbid_upward_includes(${ORVEX_GUARD_ROOT})
endif()
