// Clipped fills of the window's picture.
#include "platform/Framebuffer.h"

#include <algorithm>

void Framebuffer::FillRect(int x1, int y1, int x2, int y2, Pixel p) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kWidth);
  y2 = std::min(y2, kHeight);
  // Tested after clipping, so that an empty, reversed or wholly outside rectangle never reaches
  // Index and leaves the generation as it was.
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y)
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(Index(x1, y)),
              pixels_.begin() + static_cast<std::ptrdiff_t>(Index(x2, y)), p);
  ++generation_;
}
