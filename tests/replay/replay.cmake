# Recorded games replayed on the game window, each checked against how it ended when it was recorded; and the
# replay itself. Included by tests/CMakeLists.txt; label replay.
# After a change that is meant to alter how they end: cmake --build build --target replay-record
set(orvex_replay_dir ${CMAKE_CURRENT_BINARY_DIR}/replay)
file(MAKE_DIRECTORY ${orvex_replay_dir})

# The replay itself, shared by the recorder and its tests.
add_library(orvex_replay_support STATIC replay/Replay.cpp)
target_link_libraries(orvex_replay_support PUBLIC orvex_test_support)

add_executable(orvex_replay replay/orvex_replay.cpp)
target_link_libraries(orvex_replay PRIVATE orvex_replay_support)

set(orvex_replay_env "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
file(GLOB orvex_replays CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/replay/games/*.replay)
# The Windows build's programs run under Wine (tests/unit/wine.cmake), not through ctest.
if(NOT WIN32)
  foreach(replay ${orvex_replays})
    get_filename_component(name ${replay} NAME_WE)
    add_test(NAME replay.${name} COMMAND orvex_replay ${replay} WORKING_DIRECTORY ${orvex_replay_dir})
    set_tests_properties(replay.${name} PROPERTIES ENVIRONMENT "${orvex_replay_env}" LABELS replay)
  endforeach()
endif()

add_custom_target(replay-record
  COMMAND ${CMAKE_COMMAND} -E env ${orvex_replay_env} $<TARGET_FILE:orvex_replay> --record ${orvex_replays}
  WORKING_DIRECTORY ${orvex_replay_dir}
  USES_TERMINAL)

# The replay itself: reading the format, playing it, and saying what changed.
add_executable(orvex_replay_tests replay/ReplayTest.cpp)
target_link_libraries(orvex_replay_tests PRIVATE orvex_replay_support GTest::gtest_main)
target_compile_definitions(orvex_replay_tests PRIVATE ORVEX_REPLAY_GAMES="${CMAKE_CURRENT_SOURCE_DIR}/replay/games")
if(NOT WIN32)
  gtest_discover_tests(orvex_replay_tests
    WORKING_DIRECTORY ${orvex_replay_dir}
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
    LABELS replay
    DISCOVERY_TIMEOUT 30)
endif()

set_target_properties(orvex_replay orvex_replay_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_replay_dir})
