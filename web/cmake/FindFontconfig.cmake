# A page has no fontconfig: the browser build links nothing for it, and the page provides the font file.
if(NOT TARGET Fontconfig::Fontconfig)
  add_library(Fontconfig::Fontconfig INTERFACE IMPORTED GLOBAL)
endif()
set(Fontconfig_FOUND TRUE)
