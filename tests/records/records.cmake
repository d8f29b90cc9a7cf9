# The player's kept games: their file, their folder under faults, and the keeper over the main window's events.
# Included by tests/CMakeLists.txt; label records.
set(orvex_records_dir ${CMAKE_CURRENT_BINARY_DIR}/records)
file(MAKE_DIRECTORY ${orvex_records_dir})

add_executable(orvex_records_tests records/KeptGameTest.cpp records/GameKeeperTest.cpp records/GameFolderTest.cpp
  records/FolderFaultsTest.cpp records/RecordsTableTest.cpp
  records/ReplayRefusedTest.cpp)
target_link_libraries(orvex_records_tests PRIVATE orvex_records orvex_replay_support GTest::gtest_main)
target_compile_definitions(orvex_records_tests PRIVATE ORVEX_REPLAY_GAMES="${CMAKE_CURRENT_SOURCE_DIR}/replay/games"
  ORVEX_RUDO="$<TARGET_FILE:rudo>")
add_dependencies(orvex_records_tests rudo)
set_target_properties(orvex_records_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_records_dir})
gtest_discover_tests(orvex_records_tests
  WORKING_DIRECTORY ${orvex_records_dir}
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy"
  LABELS records
  DISCOVERY_TIMEOUT 30)
