// The lunar ground strip along the bottom of the play field, and the landing pad.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Art.h"
#include "Noise.h"

namespace assetgen {

namespace {

double rawHorizon(double x) {
  const double hills = fractalNoise(x / 60.0, 0.5, 101U, 2);
  const double bumps = valueNoise(x / 9.0, 1.5, 103U) - 0.5;
  const double grit = valueNoise(x / 2.2, 2.5, 107U) - 0.5;
  return 6.0 * hills + 1.1 * bumps + 0.6 * grit;
}

// Row (fractional) where the ground begins at column x: a ragged, hilly horizon spread from
// near the strip's top down to about row 8.
double horizonAt(double x) {
  struct Range {
    double low;
    double high;
  };
  static const Range range = [] {
    Range r{rawHorizon(0.0), rawHorizon(0.0)};
    for (int i = 1; i <= 4 * kGroundWidth; ++i) {
      const double v = rawHorizon(static_cast<double>(i) * 0.25);
      r.low = std::min(r.low, v);
      r.high = std::max(r.high, v);
    }
    return r;
  }();
  const double t = (rawHorizon(x) - range.low) / (range.high - range.low);
  return 0.4 + 8.0 * t;
}

struct Crater {
  double x;
  double y;
  double rx;
  double ry;
};

struct Boulder {
  double x;
  double y;
  double rx;
  double ry;
};

std::vector<Crater> makeCraters() {
  Rng rng(0xC0A7E125ULL);
  std::vector<Crater> craters;
  for (int i = 0; i < 16; ++i) {
    const double rx = rng.range(3.5, 13.0);
    const double x = 15.0 + 470.0 * (static_cast<double>(i) + rng.range(0.1, 0.9)) / 16.0;
    const double ry = rx * rng.range(0.26, 0.34);
    const double rim = std::max(horizonAt(x - rx), horizonAt(x + rx));
    const double y = std::max(rng.range(10.0, 17.0), std::max(horizonAt(x), rim) + ry + 1.8);
    craters.push_back({x, std::min(y, 19.5), rx, ry});
  }
  return craters;
}

std::vector<Boulder> makeBoulders() {
  Rng rng(0xB0B0B0B5ULL);
  std::vector<Boulder> boulders;
  for (int i = 0; i < 46; ++i) {
    const double x = rng.range(2.0, 498.0);
    const double y = rng.range(horizonAt(x) + 2.5, 20.5);
    const double rx = rng.range(0.7, 2.4);
    boulders.push_back({x, y, rx, rx * rng.range(0.55, 0.8)});
  }
  return boulders;
}

Colour rockColour(double x, double y, double horizon) {
  const Colour grey{0.52, 0.51, 0.49};
  const Colour brown{0.53, 0.44, 0.34};
  const double tone = fractalNoise(x / 34.0, y / 12.0, 111U, 2);
  Colour rock = mix(grey, brown, smoothstep(0.3, 0.7, tone));
  const double texture = fractalNoise(x / 3.2, y / 1.7, 113U, 3);
  const double strata = 0.06 * std::sin(y * 1.25 + 3.0 * fractalNoise(x / 20.0, y / 6.0, 117U, 2));
  double light = 0.68 + 0.55 * texture + strata;
  // Slopes that face the sun (low in the west) are brighter.
  const double slope = horizonAt(x + 1.0) - horizonAt(x - 1.0);
  light -= 0.12 * slope;
  const double below = y - horizon;
  if (below < 1.3) {
    light += 0.32 * (1.3 - below);  // sunlit crest
  }
  light *= 1.0 - 0.5 * clamp01(below / 20.0);
  // Speckles of lighter and darker grit.
  const double speck = latticeValue(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 119U);
  if (speck > 0.93) {
    light *= 1.25;
  } else if (speck < 0.06) {
    light *= 0.7;
  }
  return rock * light;
}

Colour groundColour(double x, double y, const std::vector<Crater>& craters,
                    const std::vector<Boulder>& boulders) {
  const double horizon = horizonAt(x);
  if (y < horizon) {
    return {};
  }
  Colour c = rockColour(x, y, horizon);
  for (const Crater& k : craters) {
    const double u = (x - k.x) / k.rx;
    const double v = (y - k.y) / k.ry;
    const double e = std::sqrt(u * u + v * v);
    if (e < 1.0) {
      // Bowl: the west wall is in shadow, the east wall catches the light.
      const double shadow = smoothstep(-0.1, -0.75, u - 0.35 * v);
      double light = 0.62 + 0.38 * u - 0.1 * v;
      light *= 1.0 - 0.65 * shadow;
      c = c * std::max(light, 0.18);
    } else if (e < 1.4) {
      // Raised rim: bright on its sunward side, dark where it falls away.
      const double rim = 1.0 - (e - 1.0) / 0.4;
      const double facing = -0.6 * u - 0.8 * v;
      c = c * (1.0 + 0.3 * rim * facing);
    }
  }
  for (const Boulder& b : boulders) {
    const double u = (x - b.x) / b.rx;
    const double v = (y - b.y) / b.ry;
    const double e = u * u + v * v;
    if (e < 1.0) {
      const double light = 0.8 - 0.45 * u - 0.4 * v;
      c = Colour{0.58, 0.55, 0.50} * std::clamp(light, 0.3, 1.3);
    } else if (u > 0.0 && u < 2.6 && std::abs(v) < 0.6) {
      c = c * 0.62;  // the boulder's shadow, cast east
    }
  }
  return c;
}

// Pad palette. Nothing on the pad is pure black: pure black is transparent when it is drawn.
const Colour kDeckTop{0.86, 0.84, 0.74};
const Colour kDeckPlate{0.56, 0.57, 0.60};
const Colour kDeckUnder{0.27, 0.27, 0.30};
const Colour kHazardYellow{0.96, 0.78, 0.10};
const Colour kHazardDark{0.13, 0.13, 0.14};
const Colour kLampHousing{0.22, 0.22, 0.25};
const Colour kLampGlow{0.35, 1.0, 0.45};
const Colour kLampHot{0.88, 1.0, 0.88};
const Colour kStrutLit{0.66, 0.66, 0.70};
const Colour kStrutMid{0.48, 0.48, 0.52};
const Colour kStrutDark{0.32, 0.32, 0.36};

void line(Image& image, int x0, int y0, int x1, int y1, Colour c) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    image.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) {
      return;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void column(Image& image, int left, int width, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    for (int i = 0; i < width; ++i) {
      const Colour c = i == 0 ? kStrutLit : (i == width - 1 ? kStrutDark : kStrutMid);
      image.set(left + i, y, c);
    }
  }
}

void footPlate(Image& image, int left, int right, int y) {
  for (int x = left; x <= right; ++x) {
    image.set(x, y, x == left ? kStrutLit : kStrutMid);
    image.set(x, y + 1, kStrutDark);
  }
}

}  // namespace

Image drawGround() {
  Image image(kGroundWidth, kGroundHeight);
  const std::vector<Crater> craters = makeCraters();
  const std::vector<Boulder> boulders = makeBoulders();
  for (int y = 0; y < kGroundHeight; ++y) {
    for (int x = 0; x < kGroundWidth; ++x) {
      image.set(x, y, supersample(x, y, 2, [&](double sx, double sy) {
                  return groundColour(sx, sy, craters, boulders);
                }));
    }
  }
  return image;
}

Image drawPad() {
  Image image(kPadWidth, kPadHeight);
  const int last = kPadWidth - 1;

  // Deck: a bright top edge, plated surface with hazard stripes near the ends, dark underside.
  for (int x = 0; x < kPadWidth; ++x) {
    image.set(x, 0, kDeckTop);
    for (int y = 1; y <= 2; ++y) {
      const bool hazard = (x >= 6 && x <= 17) || (x >= last - 17 && x <= last - 6);
      Colour c = kDeckPlate;
      if (hazard) {
        c = ((x + y) / 2) % 2 == 0 ? kHazardYellow : kHazardDark;
      } else if (x % 8 == 3) {
        c = kDeckPlate * 0.72;  // plate seams
      }
      image.set(x, y, c);
    }
    image.set(x, 3, kDeckUnder);
  }
  // Landing lights in housings at both ends of the deck.
  for (const int left : {0, last - 3}) {
    for (int y = 0; y <= 3; ++y) {
      for (int x = left; x < left + 4; ++x) {
        image.set(x, y, kLampHousing);
      }
    }
    for (int y = 0; y <= 2; ++y) {
      for (int x = left + 1; x <= left + 2; ++x) {
        image.set(x, y, y == 1 ? kLampHot : kLampGlow);
      }
    }
  }

  // Struts: two legs and a centre post joined by a zig-zag truss, standing on foot plates.
  const int legLeft = 6;
  const int legRight = last - 8;
  const int post = kPadWidth / 2 - 2;
  column(image, legLeft, 3, 4, 9);
  column(image, legRight, 3, 4, 9);
  column(image, post, 4, 4, 9);
  const std::array<int, 5> zigLeft{legLeft + 3, 14, 20, 26, post - 1};
  const std::array<int, 5> zigRight{post + 4, legRight - 20, legRight - 14, legRight - 8, legRight - 1};
  for (const auto& zig : {zigLeft, zigRight}) {
    for (std::size_t i = 0; i + 1 < zig.size(); ++i) {
      const int y0 = i % 2 == 0 ? 4 : 9;
      const int y1 = i % 2 == 0 ? 9 : 4;
      line(image, zig[i], y0, zig[i + 1], y1, kStrutMid);
    }
    line(image, zig.front(), 9, zig.back(), 9, kStrutDark);
  }
  footPlate(image, legLeft - 3, legLeft + 5, 10);
  footPlate(image, legRight - 3, legRight + 5, 10);
  footPlate(image, post - 3, post + 6, 10);
  return image;
}

}  // namespace assetgen
