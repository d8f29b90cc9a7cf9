// Where the picture stands in a window of any size: a whole-number scale, centred on black bars.
#pragma once

#include <optional>
#include <string>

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

// The window scale asked for with ORVEX_SCALE: a whole number from 1 to 8. Unset or empty asks for nothing;
// any other text is refused, with the reason in `error`.
inline constexpr int kMaxRequestedScale = 8;
std::optional<int> ParseRequestedScale(const char* text, std::string& error);
