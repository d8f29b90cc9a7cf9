// The X display and window behind an SDL window, for the files that ask the X server (platform-internal).
#pragma once

#include <X11/Xlib.h>

#include <optional>

struct SystemWindowX11 {
  Display* display = nullptr;
  Window window = None;
};

// The display and X window of `window` (an SDL window, as MainWindow::Handle gives it); none when there is no
// window or SDL's window system for it is not X11.
std::optional<SystemWindowX11> SystemWindowOf(void* window);
