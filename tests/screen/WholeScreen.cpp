// Judges a whole screen showing the picture at a scale on bars.
#include "screen/WholeScreen.h"

#include <algorithm>

CentredPlacement CentredOn(int width, int height) {
  // Integer division rounds down, and the smaller quotient wins, so that both sides fit. On a 1920
  // x 1080 screen the 500 x 550 picture gets min(3, 1) = 1 and lands at (710,265). A screen
  // smaller than the picture still gets scale 1, and x or y then comes out negative.
  const int scale = std::max(1, std::min(width / Framebuffer::kWidth, height / Framebuffer::kHeight));
  return {(width - Framebuffer::kWidth * scale) / 2, (height - Framebuffer::kHeight * scale) / 2, scale};
}

int ScaledPictureFaults(const Image& screen, const CentredPlacement& p, std::string& seen) {
  const int right = p.x + Framebuffer::kWidth * p.scale;
  const int bottom = p.y + Framebuffer::kHeight * p.scale;
  int bars = 0;
  int squares = 0;
  std::string first;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      // The top byte is dropped so that only the colour is compared.
      const Pixel now = screen.At(x, y) & 0xFFFFFFu;
      const bool inside = x >= p.x && x < right && y >= p.y && y < bottom;
      bool wrong = false;
      if (!inside) {
        wrong = now != 0;
        bars += wrong;
      } else {
        // Rounds down to the left edge of the square: with p.x 10 and scale 3, x 15 gives 10 + 5 /
        // 3 * 3 = 13. The screen is compared with itself, never with an expected picture, so at
        // scale 1 only the bars can be at fault.
        const int cornerX = p.x + (x - p.x) / p.scale * p.scale;
        const int cornerY = p.y + (y - p.y) / p.scale * p.scale;
        wrong = now != (screen.At(cornerX, cornerY) & 0xFFFFFFu);
        squares += wrong;
      }
      if (wrong && first.empty()) first = ", first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  seen = std::to_string(bars) + " pixels of the bars not black, " + std::to_string(squares) +
         " pixels not the colour of their " + std::to_string(p.scale) + " x " + std::to_string(p.scale) +
         " square, the picture at (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") on the " +
         std::to_string(screen.width) + " x " + std::to_string(screen.height) + " screen" + first;
  return bars + squares;
}
