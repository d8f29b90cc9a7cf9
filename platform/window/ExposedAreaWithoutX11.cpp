// Exposed rectangles where there is no X11 (Wayland, Windows, the browser): none are told, and each expose
// repaints the whole area.
#include "platform/window/ExposedArea.h"

bool ExposedArea::Listen(void* /*window*/) {
  listening_ = false;
  return listening_;
}

std::optional<ExposedRectangle> ExposedArea::RectangleOf(const void* /*event*/) const {
  return std::nullopt;
}
