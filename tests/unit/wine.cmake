# The Windows build's test programs, run under Wine by scripts/windows.sh --test (windows/test/unit_tests.sh):
# the unit tests (orvex_tests, from the one list of tests/unit/unit.cmake), the recorded games with the replay's
# own tests, and the broken pictures and sounds (the Windows part of tests/robustness/robustness.cmake). The suites that need a display, a window system, child processes or the installed tree
# are not built for Windows (docs/windows.md says which and why).
include(replay/replay.cmake)
include(robustness/robustness.cmake)
# Console programs that need only Windows's own DLLs, as the game does.
set(orvex_wine_tests orvex_tests orvex_replay orvex_replay_tests orvex_robustness_tests)
foreach(target IN LISTS orvex_wine_tests)
  target_link_options(${target} PRIVATE -static -mconsole)
endforeach()
# MinGW's C library has no setenv and unsetenv, which the tests of the seed from the environment call.
target_sources(orvex_tests PRIVATE support/EnvironmentWindows.cpp)
target_compile_options(orvex_tests PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/support/EnvironmentWindows.h)
