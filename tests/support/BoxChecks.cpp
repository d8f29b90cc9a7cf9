// Counts a message box's text and icon pixels in its picture.
#include "support/BoxChecks.h"

#include <algorithm>

namespace {

// Turns a message box's picture into counts that a test can compare. The two public functions pick
// a rectangle from the layout and a colour test, and CountIn applies the test to each pixel there,
// using the channels split out here.
int Red(Pixel p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
int Green(Pixel p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(Pixel p) {
  return static_cast<int>(p & 0xFF);
}

// The right and bottom edges are exclusive. The rectangle is clipped to the image, so a box
// smaller than its layout counts 0 instead of reading outside.
template <typename Counts>
int CountIn(const Image& image, int x0, int y0, int x1, int y1, Counts counts) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
      if (counts(image.At(x, y))) ++n;
  return n;
}

}  // namespace

int DarkPixelsRightOfIcon(const Image& box, const BoxLayout& layout) {
  // The luma weights add up to 1000, so mid grey is compared as 128 * 1000 without rounding.
  return CountIn(box, layout.icon, layout.top, box.width, box.height - layout.buttons,
                 [](Pixel p) { return 299 * Red(p) + 587 * Green(p) + 114 * Blue(p) < 128 * 1000; });
}

int RedPixelsOfIcon(const Image& box, const BoxLayout& layout) {
  // In whole channel values: red at least 154, green and blue at most 89.
  return CountIn(box, 0, 0, layout.icon, layout.icon, [](Pixel p) {
    return Red(p) * 100 > 60 * 255 && Green(p) * 100 < 35 * 255 && Blue(p) * 100 < 35 * 255;
  });
}
