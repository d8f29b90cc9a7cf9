// The lunar ground strip along the bottom of the play field, and the landing pad.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/Art.h"
#include "tools/Noise.h"

namespace assetgen {

namespace {

double RawHorizon(double x) {
  const double hills = FractalNoise(x / 60.0, 0.5, 101U, 2);
  const double bumps = ValueNoise(x / 9.0, 1.5, 103U) - 0.5;
  const double grit = ValueNoise(x / 2.2, 2.5, 107U) - 0.5;
  return 6.0 * hills + 1.1 * bumps + 0.6 * grit;
}

// Row (fractional) where the ground begins at column x: a ragged, hilly horizon spread from
// just below the sky rows down two or three rows more. The sky rows are the ones a ship lost on
// the ground covers with its black margin, so what it leaves there stands on the surface.
double HorizonAt(double x) {
  struct Range {
    double low;
    double high;
  };
  static const Range range = [] {
    Range r{RawHorizon(0.0), RawHorizon(0.0)};
    for (int i = 1; i <= 4 * kGroundWidth; ++i) {
      const double v = RawHorizon(static_cast<double>(i) * 0.25);
      r.low = std::min(r.low, v);
      r.high = std::max(r.high, v);
    }
    return r;
  }();
  const double t = (RawHorizon(x) - range.low) / (range.high - range.low);
  return kGroundSkyRows + 0.05 + 2.4 * t;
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

std::vector<Crater> MakeCraters() {
  Rng rng(0xC0A7E125ULL);
  std::vector<Crater> craters;
  for (int i = 0; i < 16; ++i) {
    const double rx = rng.Range(3.5, 10.0);
    const double x = 15.0 + 470.0 * (static_cast<double>(i) + rng.Range(0.1, 0.9)) / 16.0;
    const double ry = rx * rng.Range(0.22, 0.28);
    const double rim = std::max(HorizonAt(x - rx), HorizonAt(x + rx));
    const double y = std::max(rng.Range(14.5, 18.5), std::max(HorizonAt(x), rim) + ry + 1.5);
    craters.push_back({x, std::min(y, 20.0), rx, ry});
  }
  return craters;
}

std::vector<Boulder> MakeBoulders() {
  Rng rng(0xB0B0B0B5ULL);
  std::vector<Boulder> boulders;
  for (int i = 0; i < 46; ++i) {
    const double x = rng.Range(2.0, 498.0);
    const double y = rng.Range(HorizonAt(x) + 2.0, 20.5);
    const double rx = rng.Range(0.7, 2.4);
    boulders.push_back({x, y, rx, rx * rng.Range(0.55, 0.8)});
  }
  return boulders;
}

Colour RockColour(double x, double y, double horizon) {
  const Colour grey{0.52, 0.51, 0.49};
  const Colour brown{0.53, 0.44, 0.34};
  const double tone = FractalNoise(x / 34.0, y / 12.0, 111U, 2);
  Colour rock = Mix(grey, brown, Smoothstep(0.3, 0.7, tone));
  const double texture = FractalNoise(x / 3.2, y / 1.7, 113U, 3);
  const double strata = 0.06 * std::sin(y * 1.25 + 3.0 * FractalNoise(x / 20.0, y / 6.0, 117U, 2));
  double light = 0.68 + 0.55 * texture + strata;
  // Slopes that face the sun (low in the west) are brighter.
  const double slope = HorizonAt(x + 1.0) - HorizonAt(x - 1.0);
  light -= 0.12 * slope;
  const double below = y - horizon;
  if (below < 1.3) {
    light += 0.32 * (1.3 - below);  // sunlit crest
  }
  light *= 1.0 - 0.5 * Clamp01(below / 13.0);
  // Speckles of lighter and darker grit.
  const double speck = LatticeValue(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 119U);
  if (speck > 0.93) {
    light *= 1.25;
  } else if (speck < 0.06) {
    light *= 0.7;
  }
  return rock * light;
}

Colour GroundColour(double x, double y, const std::vector<Crater>& craters,
                    const std::vector<Boulder>& boulders) {
  const double horizon = HorizonAt(x);
  if (y < horizon) {
    return {};
  }
  Colour c = RockColour(x, y, horizon);
  for (const Crater& k : craters) {
    const double u = (x - k.x) / k.rx;
    const double v = (y - k.y) / k.ry;
    const double e = std::sqrt(u * u + v * v);
    if (e < 1.0) {
      // Bowl: the west wall is in shadow, the east wall catches the light.
      const double shadow = Smoothstep(-0.1, -0.75, u - 0.35 * v);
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
const Colour kHullLight{0.58, 0.59, 0.64};
const Colour kHullDark{0.24, 0.25, 0.29};
const Colour kHullEdge{0.17, 0.17, 0.20};
const Colour kBeaconAmber{1.0, 0.62, 0.12};
const Colour kBeaconRed{1.0, 0.22, 0.16};
const Colour kDriveGlow{0.45, 0.85, 1.0};
const Colour kDriveHot{0.85, 0.97, 1.0};

// The belly under the deck: each row a little narrower than the one above, so the platform
// tapers to its hover drive and nothing reaches down towards the ground.
struct Span {
  int left;
  int right;
};
constexpr std::array<Span, 5> kBelly{{{2, 67}, {5, 64}, {9, 60}, {14, 55}, {20, 49}}};

}  // namespace

Image DrawGround() {
  Image image(kGroundWidth, kGroundHeight);
  const std::vector<Crater> craters = MakeCraters();
  const std::vector<Boulder> boulders = MakeBoulders();
  for (int y = 0; y < kGroundHeight; ++y) {
    for (int x = 0; x < kGroundWidth; ++x) {
      image.Set(x, y, Supersample(x, y, 2, [&](double sx, double sy) {
                  return GroundColour(sx, sy, craters, boulders);
                }));
    }
  }
  return image;
}

Image DrawPad() {
  Image image(kPadWidth, kPadHeight);
  const int last = kPadWidth - 1;

  // Deck: a bright top edge, plated surface with hazard stripes near the ends, dark underside.
  for (int x = 0; x < kPadWidth; ++x) {
    image.Set(x, 0, kDeckTop);
    for (int y = 1; y <= 2; ++y) {
      const bool hazard = (x >= 6 && x <= 17) || (x >= last - 17 && x <= last - 6);
      Colour c = kDeckPlate;
      if (hazard) {
        c = ((x + y) / 2) % 2 == 0 ? kHazardYellow : kHazardDark;
      } else if (x % 8 == 3) {
        c = kDeckPlate * 0.72;  // plate seams
      }
      image.Set(x, y, c);
    }
    image.Set(x, 3, kDeckUnder);
  }
  // Landing lights in housings at both ends of the deck.
  for (const int left : {0, last - 3}) {
    for (int y = 0; y <= 3; ++y) {
      for (int x = left; x < left + 4; ++x) {
        image.Set(x, y, kLampHousing);
      }
    }
    for (int y = 0; y <= 2; ++y) {
      for (int x = left + 1; x <= left + 2; ++x) {
        image.Set(x, y, y == 1 ? kLampHot : kLampGlow);
      }
    }
  }

  // Belly: lit from above, darker towards its keel, with its edges picked out.
  const int bellyTop = kPadDeckRows;
  for (std::size_t i = 0; i < kBelly.size(); ++i) {
    const int y = bellyTop + static_cast<int>(i);
    const Span span = kBelly[i];
    const double depth = static_cast<double>(i) / static_cast<double>(kBelly.size() - 1);
    for (int x = span.left; x <= span.right; ++x) {
      Colour c = Mix(kHullLight, kHullDark, depth);
      if (x == span.left || x == span.right) {
        c = kHullEdge;
      } else if (x % 8 == 3 && i < 3) {
        c = c * 0.8;  // panel seams
      }
      image.Set(x, y, c);
    }
  }
  // A row of beacons along the belly, amber with red ones at its ends.
  for (int x = 8; x <= last - 8; x += 9) {
    const bool end = x < 10 || x > last - 10;
    image.Set(x, bellyTop + 1, end ? kBeaconRed : kBeaconAmber);
  }
  // The hover drive under the keel, glowing down in a short, narrowing beam.
  const int keel = bellyTop + static_cast<int>(kBelly.size()) - 1;
  for (int x = 27; x <= 42; ++x) {
    image.Set(x, keel, x <= 28 || x >= 41 ? kHullEdge : (x % 2 == 0 ? kDriveHot : kDriveGlow));
  }
  for (int i = 1; keel + i < kPadHeight; ++i) {
    const double fade = 0.62 - 0.17 * static_cast<double>(i);
    for (int x = 28 + 2 * i; x <= 41 - 2 * i; ++x) {
      image.Set(x, keel + i, kDriveGlow * fade);
    }
  }
  return image;
}

}  // namespace assetgen
