// Where the picture stands in a window of any size: a whole-number scale, centred on black bars.
#pragma once

#include <optional>
#include <string>

#include "platform/drawing/Framebuffer.h"

// The picture's place in an output of outW x outH pixels: scaled by `scale`, its top-left corner at (x, y).
struct PictureView {
  int scale = 1;
  int x = 0;
  int y = 0;

  bool operator==(const PictureView&) const = default;
};

// The largest whole-number scale at which the picture fits the output (at least 1), centred; what is left
// on either side is bar.
PictureView FitPicture(int outW, int outH);

// A point of the output in picture pixels; none when it lies on a bar (outside the scaled picture).
struct PicturePoint {
  int x = 0;
  int y = 0;
  bool operator==(const PicturePoint&) const = default;
};
std::optional<PicturePoint> OutputToPicture(const PictureView& view, int x, int y);

// A window's size in window units and its output's in pixels: on a high-density screen the output has more
// pixels than the window has units (twice as many at scale 2).
struct WindowOutput {
  int w = 0;
  int h = 0;
  int outW = 0;
  int outH = 0;
};
// A window position (window units) in picture pixels, through the output's pixels; none on the bars.
std::optional<PicturePoint> WindowToPicture(const WindowOutput& sizes, int x, int y);
// A rectangle of window units as the picture pixels it shows, rounded outwards and clipped to the picture;
// the whole picture while the window has no size.
PictureRect WindowAreaToPicture(const WindowOutput& sizes, int x, int y, int width, int height);
// Whether an output of outW x outH pixels shows bars beside the picture (fullscreen, or a window larger than
// its scale). The bars are no part of the picture, so an expose of such an output shows all of it again.
bool OutputHasBars(int outW, int outH);

// The window scale asked for with ORVEX_SCALE: a whole number from 1 to 8. Unset or empty asks for nothing;
// any other text is refused, with the reason in `error`.
inline constexpr int kMaxRequestedScale = 8;
std::optional<int> ParseRequestedScale(const char* text, std::string& error);
