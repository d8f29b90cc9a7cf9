// The error box on X11 and Wayland: the program's own box, drawn in the game's font (RunErrorBox).
#include <cstdio>

#include "platform/window/SystemErrorBox.h"

ErrorBoxResult ShowSystemErrorBox(const std::string& caption, const std::string& message) {
  ErrorBoxResult box = RunErrorBox(caption, message);
  if (!box.shown) {
    std::fprintf(stderr, "%s: the error box could not be shown: %s\n", caption.c_str(), box.why.c_str());
    std::fflush(stderr);
  }
  return box;
}
