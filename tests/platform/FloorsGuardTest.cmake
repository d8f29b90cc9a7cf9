# Runs cmake/HeaderGuard.cmake on small trees, each with one include, and checks that it lets pass exactly the
# includes that run down the floors of platform/ and refuses the others, saying which file broke the rule.
# Run as: cmake -DGUARD=<cmake/HeaderGuard.cmake> -DWORK=<an empty folder> -P FloorsGuardTest.cmake
cmake_minimum_required(VERSION 3.21)

# Each case: the file written, the line it holds, and what the guard says: "pass", or a piece of its error.
set(cases
  "platform/window/A.cpp|#include \"platform/drawing/Framebuffer.h\"|pass"
  "platform/window/A.cpp|#include \"platform/window/ViewScale.h\"|pass"
  "platform/app/A.cpp|#include \"platform/base/Clock.h\"|pass"
  "platform/app/A.h|#include \"platform/controls/Input.h\"|pass"
  "platform/sound/A.h|#include \"platform/base/TObject.h\"|pass"
  "platform/drawing/A.cpp|#include <string>|pass"
  "platform/drawing/A.cpp|#include \"platform/window/MainWindow.h\"|includes platform/window/"
  "platform/window/A.h|#include \"platform/app/TForm.h\"|includes platform/app/"
  "platform/base/A.cpp|#include \"platform/sound/SoundDevice.h\"|includes platform/sound/"
  "platform/sound/A.cpp|#include \"platform/drawing/TextRenderer.h\"|includes platform/drawing/"
  "platform/controls/A.cpp|  #  include \"platform/sound/CueFile.h\"|includes platform/sound/"
  "platform/drawing/A.cpp|#include \"game/GameState.h\"|includes the game (game/)"
  "platform/app/A.cpp|#include \"ui/Qorpas.h\"|includes the game (ui/)"
  "platform/base/A.h|#include <input/Commands.h>|includes the game (input/)"
  "platform/cellar/A.cpp|#include \"platform/base/Clock.h\"|platform/cellar/ is no room"
  "platform/A.cpp|#include \"platform/base/Clock.h\"|stands in no room"
  "platform/window/A.cpp|#include \"platform/attic/B.h\"|platform/attic/ is no room"
  "platform/drawing/A.h|#include <SDL.h>|names SDL"
  "game/A.cpp|SDL_Surface* s = nullptr|names SDL"
  "game/A.cpp|#include \"platform/window/MainWindow.h\"|pass")

set(failures 0)
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(tree ${WORK}/case${n})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "// A file of the case.\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DORVEX_GUARD_ROOT=${tree} -P ${GUARD}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" " " err "${err}")
  string(REGEX REPLACE "[ \t]+" " " err "${err}")
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${file} with '${line}': refused, should pass: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${err}" "${expected}" said)
    string(FIND "${err}" "${tree}/${file}" named)
    if(rc EQUAL 0)
      message(SEND_ERROR "${file} with '${line}': passed, should be refused with '${expected}'")
      math(EXPR failures "${failures} + 1")
    elseif(said EQUAL -1 OR named EQUAL -1)
      message(SEND_ERROR "${file} with '${line}': refused without naming the file and '${expected}': ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${n} cases wrong")
endif()
message(STATUS "all ${n} cases as expected")
