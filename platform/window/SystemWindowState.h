// What the window system itself says of a window right now, past what SDL last heard of it, and whether it is
// gone.
#pragma once

#include <optional>

struct SystemWindowState {
  int w = 0;  // the drawing area's size, in the window system's pixels
  int h = 0;
  bool fullscreen = false;  // the window manager flags the window as covering the screen
};

// Asks the X server (a round trip) for the size of `window` (an SDL window, as MainWindow::Handle gives it)
// and for the window manager's fullscreen flag on it; none where the window system is not X11 or the window
// is gone.
std::optional<SystemWindowState> ReadSystemWindowState(void* window);

// Whether a window system event (the loop's event record) says that `window` (an SDL window) was destroyed,
// by this program or another one (X11's DestroyNotify, passed on as the window system's own event); false
// where the window system's own events say no such thing.
bool TellsWindowDestroyed(const void* event, void* window);

// Whether no window has the keyboard focus now and no window manager runs to give it to one (X11: the focus
// is None and the root names no _NET_SUPPORTING_WM_CHECK window), as after another program unmapped the
// window that had it: no key reaches any program then. False where the window system cannot be asked.
// `window` (an SDL window) names the display.
bool KeyboardFocusIsNowhere(void* window);
