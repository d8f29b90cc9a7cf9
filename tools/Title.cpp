// Title picture: the game's name in big block letters over a star field, with a planet's rim
// along the bottom and a small lander coming in.

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "tools/Art.h"
#include "tools/BlockFont.h"
#include "tools/Lander.h"
#include "tools/Noise.h"

namespace assetgen {

namespace {

constexpr std::string_view kName = "ORVEX";
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 8;
constexpr int kLetterGap = 12;
constexpr int kLetterWidth = kGlyphColumns * kCellWidth;
constexpr int kLetterHeight = kGlyphRows * kCellHeight;
constexpr int kNameWidth =
    static_cast<int>(kName.size()) * kLetterWidth + (static_cast<int>(kName.size()) - 1) * kLetterGap;
constexpr int kNameLeft = (kTitleWidth - kNameWidth) / 2;
constexpr int kNameTop = 9;

// The planet: a huge disc whose top just shows below the name.
constexpr double kPlanetX = 300.0;
constexpr double kPlanetY = 472.0;
constexpr double kPlanetRadius = 374.0;

// The small lander: where its centre sits and how large it is against the ship sprite.
constexpr double kTinyShipX = 58.0;
constexpr double kTinyShipY = 105.0;
constexpr double kTinyShipScale = 0.62;

// Coverage of the name at every pixel, from 0 to 1.
class Mask {
 public:
  Mask() : values_(static_cast<std::size_t>(kTitleWidth) * kTitleHeight, 0.0) {}

  double At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kTitleWidth || y >= kTitleHeight) {
      return 0.0;
    }
    return values_[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)];
  }
  void Set(int x, int y, double v) {
    values_[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)] = v;
  }

 private:
  std::vector<double> values_;
};

bool NameCovers(double x, double y) {
  const double top = kNameTop;
  if (y < top || y >= top + kLetterHeight) {
    return false;
  }
  const double fromLeft = x - kNameLeft;
  if (fromLeft < 0.0) {
    return false;
  }
  const int slot = static_cast<int>(fromLeft / (kLetterWidth + kLetterGap));
  if (slot >= static_cast<int>(kName.size())) {
    return false;
  }
  const double inLetter = fromLeft - slot * (kLetterWidth + kLetterGap);
  if (inLetter >= kLetterWidth) {
    return false;
  }
  const Glyph* glyph = GlyphFor(kName[static_cast<std::size_t>(slot)]);
  const double cx = inLetter / kCellWidth;
  const double cy = (y - top) / kCellHeight;
  const int column = static_cast<int>(cx);
  const int row = static_cast<int>(cy);
  const char code = (*glyph)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  return CellCovers(code, cx - column, cy - row);
}

Mask LetterMask() {
  Mask mask;
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      const Colour c = Supersample(x, y, 4, [](double sx, double sy) {
        return NameCovers(sx, sy) ? Colour{1.0, 1.0, 1.0} : Colour{};
      });
      mask.Set(x, y, c.r);
    }
  }
  return mask;
}

// The letters grown by `radius` pixels, for the outline and the drop shadow.
Mask Dilate(const Mask& mask, double radius) {
  Mask grown;
  const int reach = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      double best = 0.0;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const double d = std::hypot(dx, dy);
          const double weight = Clamp01(radius + 0.5 - d);
          best = std::max(best, mask.At(x + dx, y + dy) * weight);
        }
      }
      grown.Set(x, y, best);
    }
  }
  return grown;
}

// Letter face: pale gold at the top, deep yellow down to a sharp horizon, then orange growing
// lighter towards the foot, crossed by thin dark lines.
Colour LetterFace(int y) {
  const double t = (static_cast<double>(y) + 0.5 - kNameTop) / kLetterHeight;
  Colour face;
  if (t < 0.5) {
    face = Mix(Colour{1.0, 1.0, 0.86}, Colour{1.0, 0.80, 0.12}, Smoothstep(0.0, 0.5, t));
  } else {
    face = Mix(Colour{0.80, 0.30, 0.02}, Colour{1.0, 0.76, 0.18}, Smoothstep(0.5, 1.0, t));
  }
  const int row = y - kNameTop;
  if (row == 56 || row == 64 || row == 71) {
    face = face * 0.72;
  }
  return face;
}

// How much of the planet shows at a point: its lit limb is a crescent whose horns thin out and
// fade to black well before the picture's bottom and right edges, and its night side is black.
double Crescent(double x, double y, double inside) {
  const double angle = std::atan2(x - kPlanetX, kPlanetY - y);  // 0 at the top, growing eastwards
  const double horns = Smoothstep(-0.36, -0.2, angle) * Smoothstep(0.17, 0.05, angle);
  const double night = 1.0 - Smoothstep(3.0, 16.0, inside);
  const double edges =
      Smoothstep(kTitleHeight, kTitleHeight - 8.0, y) * Smoothstep(kTitleWidth, kTitleWidth - 10.0, x);
  return horns * night * edges;
}

Colour PlanetColour(double x, double y) {
  const double d = std::hypot(x - kPlanetX, y - kPlanetY);
  const double inside = kPlanetRadius - d;
  const double shown = Crescent(x, y, std::max(inside, 0.0));
  // Light from the upper left: brighter limb there, fading to the east.
  const double sunward = Clamp01(0.75 - (x - 160.0) / 320.0);
  if (inside < 0.0) {
    // Thin atmosphere glowing above the rim.
    const double glow = std::exp(inside / 2.2) * (0.35 + 0.65 * sunward);
    return Colour{0.30, 0.62, 1.0} * (0.55 * glow * shown);
  }
  const double bands = 0.5 + 0.5 * std::sin(inside * 0.55 + 2.5 * FractalNoise(x / 40.0, y / 8.0, 131U, 2));
  Colour surface = Mix(Colour{0.07, 0.11, 0.24}, Colour{0.13, 0.20, 0.38}, bands);
  surface = surface * (0.55 + 0.7 * sunward) * (1.0 - 0.5 * Clamp01(inside / 26.0));
  if (inside < 1.6) {
    surface = Mix(surface, Colour{0.62, 0.86, 1.0} * (0.5 + 0.5 * sunward), 1.0 - inside / 1.6);
  }
  return surface * shown;
}

bool InPlanet(double x, double y) {
  return std::hypot(x - kPlanetX, y - kPlanetY) < kPlanetRadius + 8.0;
}

struct Star {
  int x;
  int y;
  double brightness;
  Colour tint;
  bool sparkle;
};

std::vector<Star> MakeStars() {
  Rng rng(0x57A2F1E1DULL);
  const std::array<Colour, 4> tints{{{1.0, 1.0, 1.0}, {0.75, 0.85, 1.0}, {1.0, 0.93, 0.75}, {1.0, 0.8, 0.7}}};
  std::vector<Star> stars;
  for (int i = 0; i < 120; ++i) {
    const int x = rng.Below(kTitleWidth);
    const int y = rng.Below(kTitleHeight);
    const double u = rng.Unit();
    const double brightness = 0.22 + 0.78 * u * u * u;
    const Colour tint = tints[static_cast<std::size_t>(rng.Below(static_cast<int>(tints.size())))];
    stars.push_back({x, y, brightness, tint, brightness > 0.8});
  }
  return stars;
}

void AddLight(std::vector<Colour>& sky, int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= kTitleWidth || y >= kTitleHeight) {
    return;
  }
  Colour& p = sky[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)];
  p = p + c;
}

std::vector<Colour> Background() {
  std::vector<Colour> sky(static_cast<std::size_t>(kTitleWidth) * kTitleHeight);
  for (const Star& s : MakeStars()) {
    const Colour c = s.tint * s.brightness;
    AddLight(sky, s.x, s.y, c);
    if (s.sparkle) {
      for (int d = 1; d <= 3; ++d) {
        const double fall = d == 1 ? 0.45 : (d == 2 ? 0.2 : 0.08);
        AddLight(sky, s.x + d, s.y, c * fall);
        AddLight(sky, s.x - d, s.y, c * fall);
        AddLight(sky, s.x, s.y + d, c * fall);
        AddLight(sky, s.x, s.y - d, c * fall);
      }
    }
  }
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      if (!InPlanet(cx, cy)) {
        continue;
      }
      Colour& p = sky[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)];
      const Colour planet = Supersample(x, y, 3, PlanetColour);
      if (std::hypot(cx - kPlanetX, cy - kPlanetY) < kPlanetRadius) {
        p = planet;
      } else {
        p = p + planet;
      }
    }
  }
  // The little lander, engine burning.
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      constexpr int n = 4;
      Colour sum;
      int hits = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double sx = x + (i + 0.5) / n;
          const double sy = y + (j + 0.5) / n;
          const double u = kLanderCentreX + (sx - kTinyShipX) / kTinyShipScale;
          const double v = kLanderCentreY + (sy - kTinyShipY) / kTinyShipScale;
          if (auto c = LanderColourAt(u, v, true)) {
            sum = sum + *c;
            ++hits;
          }
        }
      }
      if (hits > 0) {
        Colour& p = sky[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)];
        const double coverage = hits / static_cast<double>(n * n);
        p = Mix(p, sum * (1.0 / hits), coverage);
      }
    }
  }
  return sky;
}

}  // namespace

Image DrawTitle() {
  const Mask face = LetterMask();
  const Mask outline = Dilate(face, 2.0);
  const Mask shadowShape = Dilate(face, 2.6);
  const std::vector<Colour> sky = Background();
  const Colour outlineColour{0.52, 0.10, 0.03};
  const Colour shadowColour{0.06, 0.03, 0.10};

  Image image(kTitleWidth, kTitleHeight);
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      Colour c = sky[static_cast<std::size_t>(y) * kTitleWidth + static_cast<std::size_t>(x)];
      c = Mix(c, shadowColour, shadowShape.At(x - 4, y - 4) * 0.9);
      c = Mix(c, outlineColour, outline.At(x, y));
      const double m = face.At(x, y);
      if (m > 0.0) {
        // Bevel: edges facing the upper left catch the light, the others fall dark.
        const double lit = 1.0 - face.At(x - 2, y - 2);
        const double dark = 1.0 - face.At(x + 2, y + 2);
        Colour f = LetterFace(y) * (1.0 + 0.3 * lit - 0.32 * dark);
        f = Mix(f, Colour{1.0, 1.0, 0.95}, 0.35 * lit);
        c = Mix(c, f, m);
      }
      image.Set(x, y, c);
    }
  }
  return image;
}

}  // namespace assetgen
