# SDL2_ttf for the browser build: the library built by scripts/web.sh.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/CrossLibraries.cmake)
set(SDL2_ttf_FOUND TRUE)
