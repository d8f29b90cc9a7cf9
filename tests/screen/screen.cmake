# The checker that every test reading the game's screen back calls (orvex_screen), and its own tests.
# Included by tests/CMakeLists.txt; label screen. Its program stays in build/tests/screen/.
set(orvex_screen_dir ${CMAKE_CURRENT_BINARY_DIR}/screen)
file(MAKE_DIRECTORY ${orvex_screen_dir})

find_package(X11 REQUIRED)
if(NOT X11_XTest_FOUND)
  message(FATAL_ERROR "the checker sends clicks through XTest: install libxtst-dev (scripts/install-deps.sh --test)")
endif()
find_package(PNG REQUIRED)
add_library(orvex_screen_support STATIC screen/PageLayout.cpp screen/ScreenPlan.cpp screen/WholeScreen.cpp
  screen/WindowIcon.cpp screen/X11Screen.cpp)
target_link_libraries(orvex_screen_support PUBLIC orvex_replay_support PRIVATE X11::X11 X11::Xtst PNG::PNG)

add_executable(orvex_screen screen/orvex_screen.cpp)
target_link_libraries(orvex_screen PRIVATE orvex_screen_support)

add_executable(orvex_checker_tests screen/ScreenCheckerTest.cpp)
target_link_libraries(orvex_checker_tests PRIVATE orvex_screen_support GTest::gtest_main)
target_compile_definitions(orvex_checker_tests PRIVATE ORVEX_SCREEN_PROGRAM="$<TARGET_FILE:orvex_screen>"
  ORVEX_SCREEN_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/screen/scripts" ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(orvex_checker_tests
  WORKING_DIRECTORY ${orvex_screen_dir}
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  LABELS screen
  DISCOVERY_TIMEOUT 30)
set_target_properties(orvex_screen orvex_checker_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_screen_dir})

# The shared scripts of the real-window, browser and Wine tests, each played off-screen to its end with its
# screen checks; a script whose play never ends is stopped by the timeout.
add_test(NAME screen_scripts_play_off_screen
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/screen/scripts_play_off_screen.sh $<TARGET_FILE:orvex_screen>
    ${CMAKE_CURRENT_SOURCE_DIR}/screen/scripts)
set_tests_properties(screen_scripts_play_off_screen PROPERTIES
  LABELS screen TIMEOUT 300
  ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy")
