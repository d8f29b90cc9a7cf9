// Destroys a window of another program, as a hostile or broken X client would: destroy_window ID.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {
int Report(Display* /*display*/, XErrorEvent* error) {
  std::fprintf(stderr, "destroy_window: X error %d on request %d\n", error->error_code, error->request_code);
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: destroy_window WINDOW-ID\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display || window == 0) {
    std::fprintf(stderr, "destroy_window: cannot open the display, or no window named\n");
    return 1;
  }
  XSetErrorHandler(Report);
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
