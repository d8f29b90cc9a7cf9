// The picture's whole-number scale and bars in a window or on a whole screen, and clicks mapped back.
#include "platform/window/ViewScale.h"

#include <algorithm>

#include "platform/base/SystemMessages.h"
#include "platform/drawing/Framebuffer.h"

// Fits the picture into an output at the largest whole scale, never below 1, and maps window
// points and areas back through that same fit, so both directions share one scale and offset. An
// output smaller than the picture keeps scale 1 and gets negative offsets, which crop it evenly
// about the centre. The requested scale is parsed separately, from text.
PictureView FitPicture(int outW, int outH) {
  const int scale = std::max(1, std::min(outW / Framebuffer::kWidth, outH / Framebuffer::kHeight));
  return {scale, (outW - Framebuffer::kWidth * scale) / 2, (outH - Framebuffer::kHeight * scale) / 2};
}

std::optional<PicturePoint> OutputToPicture(const PictureView& view, int x, int y) {
  const int dx = x - view.x;
  const int dy = y - view.y;
  // Tested before dividing: at scale 2, a dx of -1 would truncate to 0 and a bar would pass for
  // the first column.
  if (dx < 0 || dy < 0 || view.scale < 1) return std::nullopt;
  const PicturePoint point{dx / view.scale, dy / view.scale};
  if (point.x >= Framebuffer::kWidth || point.y >= Framebuffer::kHeight) return std::nullopt;
  return point;
}

std::optional<PicturePoint> WindowToPicture(const WindowOutput& sizes, int x, int y) {
  if (sizes.w > 0 && sizes.h > 0) {
    x = x * sizes.outW / sizes.w;
    y = y * sizes.outH / sizes.h;
  }
  return OutputToPicture(FitPicture(sizes.outW, sizes.outH), x, y);
}

PictureRect WindowAreaToPicture(const WindowOutput& sizes, int x, int y, int width, int height) {
  const int w = sizes.w;
  const int h = sizes.h;
  if (w <= 0 || h <= 0) return Framebuffer::kWhole;
  const PictureView view = FitPicture(sizes.outW, sizes.outH);
  // From window units to output pixels to picture pixels, the low edge rounded down, the high one up.
  auto down = [&](int v, int size, int out, int offset) { return (v * out / size - offset) / view.scale; };
  // Both divisions round up: output edge 7 with offset 2 and scale 3 gives (5 + 2) / 3 = 2, so a
  // partly covered pixel is included.
  auto up = [&](int v, int size, int out, int offset) {
    return ((v * out + size - 1) / size - offset + view.scale - 1) / view.scale;
  };
  return Framebuffer::Clip({down(x, w, sizes.outW, view.x), down(y, h, sizes.outH, view.y),
                            up(x + width, w, sizes.outW, view.x), up(y + height, h, sizes.outH, view.y)});
}

bool OutputHasBars(int outW, int outH) {
  const PictureView view = FitPicture(outW, outH);
  // One spare pixel halves to offset 0, so the sizes are compared as well.
  return view.x > 0 || view.y > 0 || outW > Framebuffer::kWidth * view.scale ||
         outH > Framebuffer::kHeight * view.scale;
}

std::optional<int> ParseRequestedScale(const char* text, std::string& error) {
  error.clear();
  if (!text || !*text) return std::nullopt;
  int value = 0;
  for (const char* p = text; *p; ++p) {
    // Checking the limit before each further digit keeps value within ten times the limit plus
    // nine, however long the text.
    if (*p < '0' || *p > '9' || value > kMaxRequestedScale) {
      value = -1;
      break;
    }
    value = value * 10 + (*p - '0');
  }
  if (value >= 1 && value <= kMaxRequestedScale) return value;
  error = "ORVEX_SCALE=\"" + Printable(text) + "\" is not a whole number from 1 to " +
          std::to_string(kMaxRequestedScale) + "; the window keeps its automatic scale";
  return std::nullopt;
}
