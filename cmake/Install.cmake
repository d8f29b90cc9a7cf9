# Installing the game like a Debian game: the launcher in games/, the program in lib/games/orvex/, the data in
# share/games/orvex/, with the menu entry, the icons, the AppStream description, the manual page, the copyright
# and the changelog; and the Debian package built from the same rules.
include(GNUInstallDirs)

set(ORVEX_LAUNCHER_DIR "games")
set(ORVEX_PROGRAM_DIR "lib/games/orvex")
set(ORVEX_DATA_DIR "${CMAKE_INSTALL_DATADIR}/games/orvex")
set(ORVEX_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/orvex")

# The launcher finds the program and the data from its own place, so an installed tree can be moved.
file(RELATIVE_PATH ORVEX_LAUNCHER_TO_DATA "/${ORVEX_LAUNCHER_DIR}" "/${ORVEX_DATA_DIR}")
file(RELATIVE_PATH ORVEX_LAUNCHER_TO_PROGRAM "/${ORVEX_LAUNCHER_DIR}" "/${ORVEX_PROGRAM_DIR}/rudo")
configure_file(${CMAKE_SOURCE_DIR}/packaging/rudo.in ${CMAKE_BINARY_DIR}/packaging/rudo @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page carries the date of this version's entry in the AppStream releases.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.metainfo.xml)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.metainfo.xml ORVEX_RELEASE_LINE
  REGEX "<release version=\"${PROJECT_VERSION}\" date=\"[0-9-]+\"")
if(ORVEX_RELEASE_LINE MATCHES "date=\"([0-9-]+)\"")
  set(ORVEX_RELEASE_DATE ${CMAKE_MATCH_1})
else()
  set(ORVEX_RELEASE_DATE "unreleased")
  message(WARNING "The AppStream description has no release entry for version ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/rudo.6.in ${CMAKE_BINARY_DIR}/packaging/rudo.6 @ONLY)

# Compressed as Debian wants them: gzip at its best level, without a name or time stamp in the header.
set(ORVEX_GZIPPED)
foreach(pair "${CMAKE_BINARY_DIR}/packaging/rudo.6|rudo.6.gz" "${CMAKE_SOURCE_DIR}/packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 input)
  list(GET pair 1 output)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${input} ${CMAKE_BINARY_DIR}/packaging/${output}
    DEPENDS ${input} VERBATIM)
  list(APPEND ORVEX_GZIPPED ${CMAKE_BINARY_DIR}/packaging/${output})
endforeach()
add_custom_target(orvex_packaging_files ALL DEPENDS ${ORVEX_GZIPPED})

install(TARGETS rudo RUNTIME DESTINATION ${ORVEX_PROGRAM_DIR})
# A stripped program (the package's, or `cmake --install --strip`) also loses the compilers' notes, as a
# Debian package's does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVEX_PROGRAM_DIR}/rudo\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/rudo DESTINATION ${ORVEX_LAUNCHER_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${ORVEX_DATA_DIR}
  FILES_MATCHING PATTERN "*.bmp" PATTERN "*.wav")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/studio.moonworks.Orvex.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16x16 24x24 32x32 48x48 64x64 128x128 256x256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/studio.moonworks.Orvex.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/rudo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${ORVEX_DOC_DIR})

# The Python package, where ORVEX_PYTHON_INSTALL_DIR says: its modules and the pictures of the installed game,
# found from the package's own place as the launcher finds them.
if(ORVEX_PYTHON AND ORVEX_PYTHON_INSTALL_DIR)
  set(orvex_python_to "${ORVEX_PYTHON_INSTALL_DIR}/orvex")
  file(RELATIVE_PATH orvex_python_to_data "/${orvex_python_to}" "/${ORVEX_DATA_DIR}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/python-install/_assets.py CONTENT [[
"""Where the game's pictures are: the installed game's."""
import os

ASSETS_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "@orvex_python_to_data@"))
]] @ONLY)
  install(TARGETS orvex_python_core LIBRARY DESTINATION ${orvex_python_to})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/env/python/orvex/ DESTINATION ${orvex_python_to} FILES_MATCHING PATTERN "*.py"
    PATTERN "__pycache__" EXCLUDE)
  install(FILES ${CMAKE_BINARY_DIR}/python-install/_assets.py DESTINATION ${orvex_python_to})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Moonworks")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-window arcade landing game")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Moonworks <games@moonworks.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://moonworks.studio/orvex/")
# The libraries from what the program links (dpkg-shlibdeps); the font, which is only opened at run time, by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation-sans-narrow | fonts-liberation (<< 1:2)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Drop a ship under gravity onto a randomly placed landing pad, steer it\nwith the thruster and a sideways drift, and be ranked by the touchdown\nspeed, from beginner to grand master.")
include(CPack)

# The tests of the installed tree, the package and its files: tests/install/install.cmake.
