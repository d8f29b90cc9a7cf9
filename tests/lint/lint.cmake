# Every shell script of the tree passes shellcheck; the script finds them itself. Included by
# tests/CMakeLists.txt; label lint. It reads the source folder only.
add_test(NAME shellcheck_clean COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/lint/shellcheck_clean.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(shellcheck_clean PROPERTIES TIMEOUT 300 LABELS lint)
