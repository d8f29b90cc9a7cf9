// Covers a part of the screen with a white window for a moment, as another program's window would, and takes
// it away again: what it covered is then exposed. With "ring", the window is a ring (the Shape extension)
// round its middle, which stays uncovered: its exposure is a burst of many rectangles.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Waits for an event of the kind on the window; false after a few seconds of nothing (the server is gone).
bool WaitFor(Display* display, Window window, int type) {
  XEvent event;
  for (int tries = 0; tries < 5000; ++tries) {
    if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    XSync(display, False);
    struct timespec pause {
      0, 1'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The ring: the pixels whose distance from the middle lies between the inner and the outer radius, measured
// at the middle row of each band of 8 rows. Its exposure is then some 20 rectangles: more than the game
// gathers before repainting, fewer than the X server's own limit (25), past which it exposes the rectangle
// around them.
void ShapeAsRing(Display* display, Window window, int size, int inner) {
  const Pixmap mask =
      XCreatePixmap(display, window, static_cast<unsigned>(size), static_cast<unsigned>(size), 1);
  GC gc = XCreateGC(display, mask, 0, nullptr);
  XSetForeground(display, gc, 0);
  XFillRectangle(display, mask, gc, 0, 0, static_cast<unsigned>(size), static_cast<unsigned>(size));
  XSetForeground(display, gc, 1);
  const double middle = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - middle;
      const double dy = (y / 8) * 8 + 4 - middle;
      const double d2 = dx * dx + dy * dy;
      if (d2 <= middle * middle && d2 >= static_cast<double>(inner) * inner)
        XDrawPoint(display, mask, gc, x, y);
    }
  }
  XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
  XFreeGC(display, gc);
  XFreePixmap(display, mask);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: cover_window X Y WIDTH HEIGHT [ring INNER-RADIUS]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  const bool ring = argc >= 7 && std::strcmp(argv[5], "ring") == 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cover_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // placed where it is asked, by a window manager too
  attributes.background_pixel = WhitePixel(display, screen);
  attributes.event_mask = StructureNotifyMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(w),
                    static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  if (ring) ShapeAsRing(display, window, w, std::atoi(argv[6]));
  XMapRaised(display, window);
  if (!WaitFor(display, window, MapNotify)) {
    std::fprintf(stderr, "cover_window: the window was never mapped\n");
    return 1;
  }
  XSync(display, False);  // its white background is painted by the server as it maps it
  XUnmapWindow(display, window);
  const bool unmapped = WaitFor(display, window, UnmapNotify);
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return unmapped ? 0 : 1;
}
