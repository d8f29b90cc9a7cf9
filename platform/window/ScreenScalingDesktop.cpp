// On a desktop (X11, Wayland, Windows) the window scales the picture up to the screen's density.
#include "platform/window/ScreenScaling.h"

bool WindowScalesWithScreen() {
  return true;
}
