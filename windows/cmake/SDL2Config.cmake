# SDL2 for the Windows build: the library built by scripts/windows.sh.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/CrossLibraries.cmake)
set(SDL2_FOUND TRUE)
