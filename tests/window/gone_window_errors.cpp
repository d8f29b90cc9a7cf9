// X errors about windows that are gone are let pass and counted, and every other X error still reaches the
// handler that was there before: on a real X server, each error made by a request of its own.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/window/WindowSystemErrors.h"

namespace {

// Sends faulty requests to a live X server and checks where each error ends up: counted by
// VanishedWindowErrors(), or handed to Record(), which stands for the earlier handler and notes
// the code here. main() first prepares the windows and the pixmap the requests need, then compares
// both counts before and after each request. The exit code is 1 if a case fails or no X11 window
// can be had.
std::vector<int> reached;  // the error codes that reached the handler before

// Returning lets the next case run, where Xlib's default handler would end the process.
int Record(Display*, XErrorEvent* error) {
  reached.push_back(error->error_code);
  return 0;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("FAIL: no X video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("errors", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
  SDL_SysWMinfo info;
  // SDL needs the version filled in before the call that reads the window's info.
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    std::printf("FAIL: no X11 window: %s\n", SDL_GetError());
    return 1;
  }
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  // Record has to be installed before the guard, so that it is the handler the guard finds in
  // place.
  XSetErrorHandler(Record);
  GuardWindowSystemErrors();

  const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  const Pixmap freed = XCreatePixmap(display, root, 1, 1, static_cast<unsigned>(DefaultDepth(display, 0)));
  XFreePixmap(display, freed);
  // This window exists but is never mapped, which is what makes giving it the focus a BadMatch.
  const Window unmapped = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  // Waits until the server has handled the preparations, so that none of their errors is counted
  // for the first case.
  XSync(display, False);
  struct Case {
    const char* what;
    std::function<void()> request;
    bool letPass;
    int code;
  };
  XWindowAttributes attributes;
  Window r = None;
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  unsigned border = 0;
  unsigned depth = 0;
  const Case cases[] = {
      {"the attributes of a destroyed window", [&] { XGetWindowAttributes(display, gone, &attributes); }, true,
       BadWindow},
      {"a destroyed window mapped", [&] { XMapWindow(display, gone); }, true, BadWindow},
      {"the geometry of a freed pixmap",
       [&] { XGetGeometry(display, freed, &r, &x, &y, &w, &h, &border, &depth); }, true, BadDrawable},
      {"the focus given to a window not shown",
       [&] { XSetInputFocus(display, unmapped, RevertToNone, CurrentTime); }, true, BadMatch},
      {"a window of no width made", [&] { XCreateSimpleWindow(display, root, 0, 0, 0, 1, 0, 0, 0); }, false,
       BadValue},
  };
  int failed = 0;
  for (const Case& c : cases) {
    const std::size_t before = reached.size();
    const int vanished = VanishedWindowErrors();
    c.request();
    // Xlib buffers requests and errors arrive later; without this wait the counts could be read
    // too early.
    XSync(display, False);
    // One count must rise by exactly one while the other stands still, so an error that is lost or
    // reported twice fails either way.
    const bool passed = reached.size() == before && VanishedWindowErrors() == vanished + 1;
    const bool handed = reached.size() == before + 1 && reached.back() == c.code && VanishedWindowErrors() == vanished;
    if (c.letPass ? passed : handed) {
      std::printf("ok: %s: %s\n", c.what, c.letPass ? "let pass" : "handed to the handler before");
    } else {
      std::printf("FAIL: %s: %zu errors reached the handler before, %d were let pass; wanted it %s\n", c.what,
                  reached.size() - before, VanishedWindowErrors() - vanished,
                  c.letPass ? "let pass" : "handed on");
      ++failed;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return failed ? 1 : 0;
}
