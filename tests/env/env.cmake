# The headless game against the off-screen game and the recorded games (label env), and the Python package's
# pytest suite and its wheel, built and installed into a venv, when ORVEX_PYTHON builds it (label python). Included by tests/CMakeLists.txt after replay/.
add_executable(orvex_env_tests env/HeadlessTest.cpp)
target_link_libraries(orvex_env_tests PRIVATE orvex_env orvex_replay_support GTest::gtest_main)
target_compile_definitions(orvex_env_tests PRIVATE ORVEX_REPLAY_GAMES="${CMAKE_CURRENT_SOURCE_DIR}/replay/games")
gtest_discover_tests(orvex_env_tests
  WORKING_DIRECTORY ${orvex_replay_dir}
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  LABELS env
  DISCOVERY_TIMEOUT 30)

if(ORVEX_PYTHON)
  add_test(NAME python.orvex
    COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/python)
  set_tests_properties(python.orvex PROPERTIES LABELS python
    ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;ORVEX_REPLAY_GAMES=${CMAKE_CURRENT_SOURCE_DIR}/replay/games;ORVEX_REPLAY=$<TARGET_FILE:orvex_replay>;PYTHONDONTWRITEBYTECODE=1")
  add_test(NAME python.wheel
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/python/wheel_in_venv.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/python)
  set_tests_properties(python.wheel PROPERTIES LABELS python TIMEOUT 900 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
