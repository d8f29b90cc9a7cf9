# The game under faults: broken pictures and sounds, missing display, sound device, font and folder; the soak.
# Included by tests/CMakeLists.txt; label robustness.
set(orvex_robustness_dir ${CMAKE_CURRENT_BINARY_DIR}/robustness)
file(MAKE_DIRECTORY ${orvex_robustness_dir})

# How the tests bring a game to each verdict with the sound on.
add_library(orvex_robustness_support STATIC robustness/Landing.cpp)
target_link_libraries(orvex_robustness_support PUBLIC orvex_test_support)

# The broken pictures and sounds, which any system means: the Windows build has only these (tests/unit/wine.cmake
# runs them under Wine); the rest start the program in child processes, listen to the sound device's output or
# set up the surroundings of a POSIX system (its standard streams, its limits, its files).
set(orvex_bad_file_test_sources robustness/BadPictureTest.cpp robustness/BadWaveTest.cpp)
if(WIN32)
  add_executable(orvex_robustness_tests ${orvex_bad_file_test_sources})
  target_link_libraries(orvex_robustness_tests PRIVATE orvex_robustness_support GTest::gtest_main SDL2::SDL2
    SDL2_mixer::SDL2_mixer)
  set_target_properties(orvex_robustness_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_robustness_dir})
  return()
endif()
add_executable(orvex_robustness_tests ${orvex_bad_file_test_sources} robustness/EnvironmentTest.cpp
  robustness/HostileCueTest.cpp robustness/IdleSoundTest.cpp robustness/StandardStreamsTest.cpp
  robustness/HostileSurroundingsTest.cpp)
# SDL_mixer for the test that listens to what reaches the audio device.
target_link_libraries(orvex_robustness_tests PRIVATE orvex_robustness_support GTest::gtest_main Fontconfig::Fontconfig
  SDL2::SDL2 SDL2_mixer::SDL2_mixer)
# The library that holds up a cue file's reads (sound/sound.cmake), for the cue cut short while it plays.
target_compile_definitions(orvex_robustness_tests PRIVATE
  ORVEX_STALL_READS_LIBRARY="$<TARGET_FILE:orvex_stall_reads>")
add_dependencies(orvex_robustness_tests orvex_stall_reads)
if(TARGET rudo)
  target_compile_definitions(orvex_robustness_tests PRIVATE ORVEX_RUDO_PATH="$<TARGET_FILE:rudo>")
  add_dependencies(orvex_robustness_tests rudo)
endif()
gtest_discover_tests(orvex_robustness_tests
  WORKING_DIRECTORY ${orvex_robustness_dir}
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  LABELS robustness
  DISCOVERY_TIMEOUT 30)

# The same broken cues, and the good ones, where no sound device can be opened.
add_executable(orvex_no_sound_tests robustness/NoSoundDeviceTest.cpp robustness/BadWaveTest.cpp
  robustness/HostileCueTest.cpp)
target_link_libraries(orvex_no_sound_tests
  PRIVATE orvex_robustness_support GTest::gtest_main SDL2::SDL2 SDL2_mixer::SDL2_mixer)
gtest_discover_tests(orvex_no_sound_tests
  TEST_PREFIX "without_sound_device."
  WORKING_DIRECTORY ${orvex_robustness_dir}
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=nosuchdriver" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  LABELS robustness
  DISCOVERY_TIMEOUT 30)

# The soak: the real message loop, headless, under random input with the sound on. `scripts/soak.sh SECONDS`
# runs it long; the test command runs it for a few seconds in every build, the sanitizer build among them.
add_executable(orvex_soak robustness/Soak.cpp)
target_link_libraries(orvex_soak PRIVATE orvex_test_support SDL2::SDL2 SDL2_mixer::SDL2_mixer)
add_test(NAME robustness_soak_short COMMAND orvex_soak ${CMAKE_SOURCE_DIR}/assets 4 1
  WORKING_DIRECTORY ${orvex_robustness_dir})
set_tests_properties(robustness_soak_short PROPERTIES LABELS robustness)

set_target_properties(orvex_robustness_tests orvex_no_sound_tests orvex_soak PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${orvex_robustness_dir})
