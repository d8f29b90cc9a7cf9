# The game under faults: broken pictures and sounds, missing display, sound device, font and folder; the soak.
find_package(GTest REQUIRED)
include(GoogleTest)

# How the tests bring a game to each verdict with the sound on.
add_library(orvex_robustness_support STATIC Landing.cpp)
target_link_libraries(orvex_robustness_support PUBLIC orvex_test_support)

add_executable(orvex_robustness_tests BadPictureTest.cpp BadWaveTest.cpp EnvironmentTest.cpp HostileCueTest.cpp
  IdleSoundTest.cpp StandardStreamsTest.cpp)
target_link_libraries(orvex_robustness_tests PRIVATE orvex_robustness_support GTest::gtest_main Fontconfig::Fontconfig)
if(TARGET rudo)
  target_compile_definitions(orvex_robustness_tests PRIVATE ORVEX_RUDO_PATH="$<TARGET_FILE:rudo>")
  add_dependencies(orvex_robustness_tests rudo)
endif()
gtest_discover_tests(orvex_robustness_tests
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  DISCOVERY_TIMEOUT 30)

# The same broken cues, and the good ones, where no sound device can be opened.
add_executable(orvex_no_sound_tests NoSoundDeviceTest.cpp BadWaveTest.cpp HostileCueTest.cpp)
target_link_libraries(orvex_no_sound_tests
  PRIVATE orvex_robustness_support GTest::gtest_main SDL2::SDL2 SDL2_mixer::SDL2_mixer)
gtest_discover_tests(orvex_no_sound_tests
  TEST_PREFIX "without_sound_device."
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=nosuchdriver" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  DISCOVERY_TIMEOUT 30)

# The soak: the real message loop, headless, under random input with the sound on. `scripts/soak.sh SECONDS`
# runs it long; the test command runs it for a few seconds in every build, the sanitizer build among them.
add_executable(orvex_soak Soak.cpp)
target_link_libraries(orvex_soak PRIVATE orvex_test_support SDL2::SDL2 SDL2_mixer::SDL2_mixer)
add_test(NAME robustness_soak_short COMMAND orvex_soak ${CMAKE_SOURCE_DIR}/assets 4 1)
