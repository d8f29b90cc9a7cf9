# Installing the game like a desktop game: the program, its data folder, a launcher on the PATH, the menu
# entry, the icon and the AppStream description; and the Debian package built from the same rules.
include(GNUInstallDirs)

set(ORVEX_DATA_DIR "${CMAKE_INSTALL_DATADIR}/orvex")
set(ORVEX_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/orvex")

# The launcher finds the program and the data from its own place, so an installed tree can be moved.
file(RELATIVE_PATH ORVEX_BIN_TO_DATA "/${CMAKE_INSTALL_BINDIR}" "/${ORVEX_DATA_DIR}")
file(RELATIVE_PATH ORVEX_BIN_TO_PROGRAM "/${CMAKE_INSTALL_BINDIR}" "/${ORVEX_PROGRAM_DIR}/rudo")
configure_file(${CMAKE_SOURCE_DIR}/packaging/rudo.in ${CMAKE_BINARY_DIR}/packaging/rudo @ONLY)

if(TARGET rudo)
  install(TARGETS rudo RUNTIME DESTINATION ${ORVEX_PROGRAM_DIR})
endif()
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/rudo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${ORVEX_DATA_DIR}
  FILES_MATCHING PATTERN "*.bmp" PATTERN "*.wav")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/icons/48x48/studio.moonworks.Orvex.png)
  foreach(size 48x48 256x256)
    if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/studio.moonworks.Orvex.png)
      install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/studio.moonworks.Orvex.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
    endif()
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Moonworks")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-window arcade landing game")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Moonworks <games@moonworks.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.26), libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-mixer-2.0-0 (>= 2.6), libfontconfig1 (>= 2.14), fonts-liberation-sans-narrow | fonts-liberation (<< 1:2), libc6, libstdc++6")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Drop a ship under gravity onto a randomly placed pad, steer with thrust and drift,\n and be ranked by touchdown speed.")
include(CPack)

if(ORVEX_TESTS AND TARGET rudo)
  add_test(NAME install_and_launch
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_and_launch.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_and_launch PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS install)
endif()
