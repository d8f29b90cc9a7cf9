// The picture's whole-number scale and bars in a window or on a whole screen, and clicks mapped back.
#include "platform/ViewScale.h"

#include <algorithm>

#include "platform/Framebuffer.h"

// Places the picture at the largest whole scale that fits both ways, and maps output points back
// by undoing the offset and then the scale. An output smaller than the picture still gets scale 1,
// so the offsets turn negative and the picture's edges fall outside.
PictureView FitPicture(int outW, int outH) {
  const int scale = std::max(1, std::min(outW / Framebuffer::kWidth, outH / Framebuffer::kHeight));
  return {scale, (outW - Framebuffer::kWidth * scale) / 2, (outH - Framebuffer::kHeight * scale) / 2};
}

std::optional<PicturePoint> OutputToPicture(const PictureView& view, int x, int y) {
  const int dx = x - view.x;
  const int dy = y - view.y;
  // Tested before dividing, because division rounds toward zero: at scale 2 a dx of -1 would give
  // column 0 instead of the bar.
  if (dx < 0 || dy < 0 || view.scale < 1) return std::nullopt;
  const PicturePoint point{dx / view.scale, dy / view.scale};
  if (point.x >= Framebuffer::kWidth || point.y >= Framebuffer::kHeight) return std::nullopt;
  return point;
}

std::optional<int> ParseRequestedScale(const char* text, std::string& error) {
  error.clear();
  if (!text || !*text) return std::nullopt;
  int value = 0;
  for (const char* p = text; *p; ++p) {
    // Stopping once value exceeds the maximum keeps long digit strings from overflowing: "100"
    // ends at its third character, with value 10.
    if (*p < '0' || *p > '9' || value > kMaxRequestedScale) {
      value = -1;
      break;
    }
    value = value * 10 + (*p - '0');
  }
  if (value >= 1 && value <= kMaxRequestedScale) return value;
  error = "ORVEX_SCALE=\"" + std::string(text) + "\" is not a whole number from 1 to " +
          std::to_string(kMaxRequestedScale) + "; the window keeps its automatic scale";
  return std::nullopt;
}
