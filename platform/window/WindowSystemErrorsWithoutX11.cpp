// Where there is no X11 (Wayland, Windows, the browser), no window system error ends the program.
#include "platform/window/WindowSystemErrors.h"

void GuardWindowSystemErrors() {}

int VanishedWindowErrors() {
  return 0;
}
