# The Windows build's SDL2, SDL2_ttf, SDL2_mixer, HarfBuzz and FreeType: static libraries built from Debian's
# sources into ORVEX_WINDOWS_PREFIX by scripts/windows.sh, linked by full path with the system libraries they use.
include_guard(GLOBAL)
if(NOT ORVEX_WINDOWS_PREFIX)
  message(FATAL_ERROR "ORVEX_WINDOWS_PREFIX must name the folder the Windows libraries were installed into")
endif()
function(orvex_windows_library target)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(files)
    foreach(name IN LISTS ARGN)
      if(name MATCHES "^lib.*\\.a$")
        if(NOT EXISTS ${ORVEX_WINDOWS_PREFIX}/lib/${name})
          message(FATAL_ERROR "${ORVEX_WINDOWS_PREFIX}/lib/${name} is missing; scripts/windows.sh builds it")
        endif()
        list(APPEND files ${ORVEX_WINDOWS_PREFIX}/lib/${name})
      else()
        list(APPEND files ${name})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${ORVEX_WINDOWS_PREFIX}/include/SDL2;${ORVEX_WINDOWS_PREFIX}/include"
      INTERFACE_LINK_LIBRARIES "${files}")
  endif()
endfunction()
set(orvex_windows_system_libraries
  m kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32 dinput8)
orvex_windows_library(SDL2::SDL2 libSDL2.a ${orvex_windows_system_libraries})
orvex_windows_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a libharfbuzz.a libfreetype.a libSDL2.a
  ${orvex_windows_system_libraries} usp10 rpcrt4)
orvex_windows_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a libSDL2.a ${orvex_windows_system_libraries})
