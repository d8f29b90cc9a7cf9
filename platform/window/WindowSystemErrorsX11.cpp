// Lets X errors about windows that are gone pass, and hands every other one to the handler before.
#include "platform/window/WindowSystemErrors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> vanished{0};

XErrorHandler previous = nullptr;

// SDL 2.26 and 2.32 ask the X server about windows it did not make, among them the window manager's frame
// around the game's window (XTranslateCoordinates on a ConfigureNotify, seen as "BadWindow ...
// X_TranslateCoords" under openbox when the window is unmapped and mapped again, or the error box hidden):
// the frame may be destroyed before the request arrives. Nothing is lost by going on; the next event brings
// the window's new state.
int LetVanishedWindowsPass(Display* display, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable ||
                    (error->error_code == BadMatch && error->request_code == X_SetInputFocus);
  if (gone) {
    vanished.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  return previous ? previous(display, error) : 0;
}

}  // namespace

void GuardWindowSystemErrors() {
  static bool installed = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (installed || !driver || std::strcmp(driver, "x11") != 0) return;
  previous = XSetErrorHandler(LetVanishedWindowsPass);
  installed = true;
}

int VanishedWindowErrors() {
  return vanished.load(std::memory_order_relaxed);
}
