// Exposed rectangles gathered into repaints of exactly those rectangles; the window system's own part (which
// rectangles it tells) is ExposedAreaX11.cpp, or ExposedAreaWithoutX11.cpp where there is no X11.
#include "platform/window/ExposedArea.h"

#include <utility>

std::optional<std::vector<PictureRect>> ExposedArea::Add(const PictureRect& part, int more) {
  if (const PictureRect inside = Framebuffer::Clip(part); !inside.Empty()) parts_.push_back(inside);
  // Set even when clipping left nothing, so a burst wholly outside the picture ends in an empty
  // list, not a whole repaint.
  received_ = true;
  open_ = more > 0;
  if (parts_.size() < kMostParts) return std::nullopt;
  return std::exchange(parts_, {});
}

std::optional<std::vector<PictureRect>> ExposedArea::WindowExposed() {
  if (open_) return std::nullopt;
  if (!received_) return std::vector<PictureRect>{Framebuffer::kWhole};
  received_ = false;
  return std::exchange(parts_, {});
}
