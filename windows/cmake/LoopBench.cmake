# The loop benchmark for Windows (scripts/windows.sh --timing), given as CMAKE_PROJECT_INCLUDE: its target is
# added once the top folder has defined the game's library, without the Linux benchmarks' Google Benchmark.
include_guard(GLOBAL)
function(orvex_windows_loop_bench)
  add_executable(orvex_loop_bench ${CMAKE_SOURCE_DIR}/bench/loop_bench.cpp
    ${CMAKE_SOURCE_DIR}/bench/support/WindowsProcess.cpp)
  target_compile_definitions(orvex_loop_bench PRIVATE ORVEX_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  target_link_libraries(orvex_loop_bench PRIVATE orvex_game SDL2::SDL2 SDL2_mixer::SDL2_mixer)
  target_link_options(orvex_loop_bench PRIVATE -static -mconsole)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvex_windows_loop_bench)
