// Window icon: the lander, drawn large with its engine firing over a landing pad, on a dark
// rounded tile with a thin gold rim.

#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "tools/Art.h"
#include "tools/Lander.h"
#include "tools/Noise.h"

namespace assetgen {

namespace {

constexpr double kSize = kIconSize;
constexpr double kCorner = 9.0;
constexpr double kRim = 1.3;

// The lander's scale against the ship sprite, and where its centre sits on the tile.
constexpr double kShipScale = 0.84;
constexpr double kShipX = 24.0;
constexpr double kShipY = 18.6;

constexpr double kPadTop = 34.0;
constexpr double kPadHalfWidth = 14.0;

// Distance from the tile's edge, positive inside.
double InsideTile(double x, double y) {
  const double qx = std::abs(x - kSize / 2.0) - (kSize / 2.0 - kCorner);
  const double qy = std::abs(y - kSize / 2.0) - (kSize / 2.0 - kCorner);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
  return kCorner - outside;
}

Colour Scenery(double x, double y) {
  // Sky: deep blue at the top fading to black.
  Colour c = Mix(Colour{0.04, 0.06, 0.17}, Colour{0.0, 0.0, 0.03}, Clamp01(y / 36.0));
  constexpr std::array<std::array<double, 3>, 7> kStars{{
      {7.5, 8.5, 0.9},
      {40.5, 6.5, 0.7},
      {12.5, 22.5, 0.5},
      {43.5, 24.5, 0.6},
      {31.5, 4.5, 0.45},
      {4.5, 30.5, 0.4},
      {37.5, 30.5, 0.35},
  }};
  for (const auto& s : kStars) {
    const double d = std::hypot(x - s[0], y - s[1]);
    c = c + Colour{0.9, 0.92, 1.0} * (s[2] * std::exp(-d * d * 3.0));
  }
  // Rocky ground with a ragged top.
  const double horizon = 38.5 + 1.6 * (ValueNoise(x / 4.0, 0.5, 151U) - 0.5);
  if (y > horizon) {
    const double grain = FractalNoise(x / 2.0, y / 1.5, 153U, 2);
    const double light =
        (0.55 + 0.5 * grain) * (y - horizon < 1.0 ? 1.3 : 1.0) * (1.0 - 0.4 * Clamp01((y - horizon) / 8.0));
    c = Colour{0.52, 0.46, 0.38} * light;
  }
  // Landing pad: bright deck with green lights at the ends, struts down to the ground.
  const double dx = std::abs(x - kShipX);
  if (y > kPadTop && y < kPadTop + 2.6 && dx < kPadHalfWidth) {
    c = y < kPadTop + 0.9 ? Colour{0.92, 0.88, 0.72} : Colour{0.58, 0.58, 0.62};
    if (dx > kPadHalfWidth - 2.0) {
      c = Colour{0.45, 1.0, 0.55};
    }
  } else if (y >= kPadTop + 2.6 && y < 40.0) {
    for (const double strut : {kPadHalfWidth - 3.5, 0.0}) {
      if (std::abs(dx - strut) < 1.1) {
        c = Colour{0.42, 0.42, 0.46};
      }
    }
  }
  return c;
}

Colour IconColour(double x, double y) {
  const double edge = InsideTile(x, y);
  if (edge < kRim) {
    return Mix(Colour{1.0, 0.86, 0.30}, Colour{0.80, 0.52, 0.06}, Clamp01(y / kSize));
  }
  const double u = kLanderCentreX + (x - kShipX) / kShipScale;
  const double v = kLanderCentreY + (y - kShipY) / kShipScale;
  if (auto ship = LanderColourAt(u, v, true)) {
    return *ship;
  }
  return Scenery(x, y);
}

}  // namespace

ArgbImage DrawIcon(int size) {
  if (size <= 0) {
    throw std::invalid_argument("the icon needs a size of at least one pixel");
  }
  // The art is laid out on a kIconSize grid; larger icons sample the same shapes more
  // finely, so every size is a clean drawing rather than an enlarged one. At kIconSize the
  // scale is exactly 1 and the samples fall where they always have.
  const double scale = kSize / static_cast<double>(size);
  ArgbImage icon{size, size, {}};
  icon.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  constexpr int n = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour sum;
      int inside = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double sx = (x + (i + 0.5) / n) * scale;
          const double sy = (y + (j + 0.5) / n) * scale;
          if (InsideTile(sx, sy) > 0.0) {
            sum = sum + IconColour(sx, sy);
            ++inside;
          }
        }
      }
      const double alpha = inside / static_cast<double>(n * n);
      icon.pixels.push_back(inside == 0 ? 0U : PackArgb(alpha, sum * (1.0 / inside)));
    }
  }
  return icon;
}

}  // namespace assetgen
