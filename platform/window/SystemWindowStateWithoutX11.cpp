// Where there is no X11 (Wayland, Windows, the browser), no window system is asked past SDL.
#include "platform/window/SystemWindowState.h"

std::optional<SystemWindowState> ReadSystemWindowState(void* /*window*/) {
  return std::nullopt;
}

bool TellsWindowDestroyed(const void* /*event*/, void* /*window*/) {
  return false;
}

bool KeyboardFocusIsNowhere(void* /*window*/) {
  return false;
}
