# SDL2_mixer for the browser build: the library built by scripts/web.sh.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/CrossLibraries.cmake)
set(SDL2_mixer_FOUND TRUE)
