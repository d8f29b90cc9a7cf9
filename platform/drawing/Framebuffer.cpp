// Clipped fills of the window's picture.
#include "platform/drawing/Framebuffer.h"

#include <cstring>

void Framebuffer::FillRect(int x1, int y1, int x2, int y2, Pixel p) {
  const PictureRect r = Clip({x1, y1, x2, y2});
  if (r.Empty()) return;
  const auto width = static_cast<std::size_t>(r.x2 - r.x1);
  Pixel* const first = pixels_.data() + Index(r.x1, r.y1);
  std::fill_n(first, width, p);
  // A whole repaint fills the picture: the other rows are copies of the first, many pixels a store; a narrow
  // column's rows are single stores.
  Pixel* row = first + kWidth;
  for (int y = r.y1 + 1; y < r.y2; ++y, row += kWidth) {
    if (width >= 16) {
      std::memcpy(row, first, width * sizeof(Pixel));
    } else {
      std::fill_n(row, width, p);
    }
  }
  unshown_.Add(r);
}
