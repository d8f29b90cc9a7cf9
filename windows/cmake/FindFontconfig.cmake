# Windows has no fontconfig: the Windows build links nothing for it, and the font file is beside the program.
if(NOT TARGET Fontconfig::Fontconfig)
  add_library(Fontconfig::Fontconfig INTERFACE IMPORTED GLOBAL)
endif()
set(Fontconfig_FOUND TRUE)
