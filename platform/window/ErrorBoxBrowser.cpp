// The error box in a browser: a page has one canvas, the game's, and no second window, so the browser's own
// message box says it instead.
#include <SDL.h>

#include "platform/window/SystemErrorBox.h"

ErrorBoxResult ShowSystemErrorBox(const std::string& caption, const std::string& message) {
  ErrorBoxResult box;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), nullptr);
  box.shown = true;
  return box;
}
