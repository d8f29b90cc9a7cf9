// In a page the canvas holds the picture pixel for pixel, and the page scales it by a whole factor.
#include "platform/window/ScreenScaling.h"

bool WindowScalesWithScreen() {
  return false;
}
