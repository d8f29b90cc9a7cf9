// Clipped fills of the window's picture.
#include "platform/drawing/Framebuffer.h"

// Clips first, so that the row offsets stay inside pixels_ and unshown_ grows only by what is
// painted.
void Framebuffer::FillRect(int x1, int y1, int x2, int y2, Pixel p) {
  const PictureRect r = Clip({x1, y1, x2, y2});
  if (r.Empty()) return;
  for (int y = r.y1; y < r.y2; ++y)
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(Index(r.x1, y)),
              pixels_.begin() + static_cast<std::ptrdiff_t>(Index(r.x2, y)), p);
  unshown_.Add(r);
}
