# rudo.exe's resources on Windows (the packaging's icons, version information, manifest) and its time stamp.
enable_language(RC)
find_program(ORVEX_ICOTOOL icotool REQUIRED)  # Debian's icoutils

# The company and the copyright as the package's copyright file gives them for the whole game.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/copyright ORVEX_COPYRIGHT_LINES)
string(REGEX MATCH "Upstream-Contact: ([^<;]*[^ <;])" _ "${ORVEX_COPYRIGHT_LINES}")
set(ORVEX_COMPANY "${CMAKE_MATCH_1}")
string(REGEX MATCH "Files: \\*;Copyright: ([^;]+)" _ "${ORVEX_COPYRIGHT_LINES}")
set(ORVEX_COPYRIGHT "Copyright ${CMAKE_MATCH_1}")
if(ORVEX_COMPANY STREQUAL "" OR ORVEX_COPYRIGHT STREQUAL "Copyright ")
  message(FATAL_ERROR "packaging/copyright names no Upstream-Contact or no copyright for Files: *")
endif()
set(ORVEX_DESCRIPTION "Orvex, a landing game")

# The version of the Linux package, with a 0 for a part it leaves out: 1.4 is 1.4.0 and 1,4,0,0.
set(_parts)
foreach(_part IN ITEMS MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${_part}}" STREQUAL "")
    list(APPEND _parts 0)
  else()
    list(APPEND _parts ${PROJECT_VERSION_${_part}})
  endif()
endforeach()
list(SUBLIST _parts 0 3 _three)
list(JOIN _three "." ORVEX_VERSION_DOTS)
list(JOIN _parts "." ORVEX_VERSION_QUAD)
list(JOIN _parts "," ORVEX_VERSION_COMMAS)

set(_res ${CMAKE_BINARY_DIR}/windows-resources)
set(_sizes 16 24 32 48 256)
set(_pngs)
set(_icotool_args)
foreach(_size IN LISTS _sizes)
  set(_png ${CMAKE_SOURCE_DIR}/packaging/icons/${_size}x${_size}/studio.moonworks.Orvex.png)
  list(APPEND _pngs ${_png})
  # The 256 px picture kept as PNG, as Windows stores its large icons; the small ones as bitmaps.
  if(_size EQUAL 256)
    list(APPEND _icotool_args -r ${_png})
  else()
    list(APPEND _icotool_args ${_png})
  endif()
endforeach()
set(ORVEX_ICON ${_res}/rudo.ico)
add_custom_command(OUTPUT ${ORVEX_ICON}
  COMMAND ${ORVEX_ICOTOOL} -c -o ${ORVEX_ICON} ${_icotool_args}
  DEPENDS ${_pngs} VERBATIM)
set(ORVEX_MANIFEST ${_res}/rudo.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/windows/resources/rudo.exe.manifest ${ORVEX_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/windows/resources/rudo.rc.in ${_res}/rudo.rc @ONLY)
# The same names and version for the installer (scripts/windows.sh gives them to wixl).
file(CONFIGURE OUTPUT ${_res}/installer.vars CONTENT
  "Version=${ORVEX_VERSION_DOTS}\nCompany=${ORVEX_COMPANY}\nDescription=${ORVEX_DESCRIPTION}\nProduct=${PROJECT_NAME}\n")
set_source_files_properties(${_res}/rudo.rc PROPERTIES OBJECT_DEPENDS "${ORVEX_ICON};${ORVEX_MANIFEST}")
target_sources(rudo PRIVATE ${_res}/rudo.rc)

# The linker writes SOURCE_DATE_EPOCH as the exe's time stamp: a new one links the exe again.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(CONFIGURE OUTPUT ${_res}/source-date-epoch CONTENT "$ENV{SOURCE_DATE_EPOCH}\n")
  set_property(TARGET rudo APPEND PROPERTY LINK_DEPENDS ${_res}/source-date-epoch)
endif()
