# The installed tree and the Debian package built by cmake/Install.cmake, the manual page, the launcher and the
# package's metadata. Included by tests/CMakeLists.txt; label install. They run in the build folder's top.
if(TARGET rudo)
  add_test(NAME install_and_launch
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_and_launch.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(install_and_launch PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS install)
  add_test(NAME package_lintian COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/lintian_clean.sh ${CMAKE_BINARY_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(package_lintian PROPERTIES TIMEOUT 300 LABELS install)
endif()
add_test(NAME manual_page COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/manual_page.sh
  ${CMAKE_BINARY_DIR}/packaging/rudo.6.gz
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME launcher_arguments COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/launcher_arguments.sh
  ${CMAKE_BINARY_DIR}/packaging/rudo ${PROJECT_VERSION} ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.desktop
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME package_metadata COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/package_metadata.sh
  ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(manual_page launcher_arguments package_metadata PROPERTIES LABELS install)
