// The lander's parts, each shaded with one light, and the ship picture with and without its flame.
#include "tools/Lander.h"

#include <cmath>

#include "tools/Art.h"
#include "tools/Noise.h"

namespace assetgen {

namespace {

struct Vec3 {
  double x;
  double y;
  double z;
};

Vec3 Normalised(Vec3 v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / len, v.y / len, v.z / len};
}

// Sunlight from the upper left, a little in front of the ship.
const Vec3 kLight = Normalised({-0.55, -0.7, 0.5});
const Vec3 kHalfway = Normalised({kLight.x, kLight.y, kLight.z + 1.0});

// Light on a surface whose normal faces (nx, ny) within the picture and out towards the viewer.
struct Lit {
  double diffuse;
  double specular;
};

Lit Light(double nx, double ny) {
  const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
  const double d = std::max(0.0, nx * kLight.x + ny * kLight.y + nz * kLight.z);
  const double h = std::max(0.0, nx * kHalfway.x + ny * kHalfway.y + nz * kHalfway.z);
  return {d, std::pow(h, 28.0)};
}

Colour Shade(Colour base, double nx, double ny, double ambient, double shine) {
  const Lit l = Light(nx, ny);
  const Colour white{1.0, 1.0, 1.0};
  return base * (ambient + (1.0 - ambient) * l.diffuse * 1.15) + white * (shine * l.specular);
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  const double ex = px - (ax + t * dx);
  const double ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Value of a superellipse: below 1 inside.
double Superellipse(double dx, double dy, double rx, double ry, double power) {
  return std::pow(std::abs(dx / rx), power) + std::pow(std::abs(dy / ry), power);
}

const Colour kHullSilver{0.80, 0.83, 0.88};
const Colour kFoilGold{0.93, 0.70, 0.22};
const Colour kSteel{0.52, 0.53, 0.58};
const Colour kLegMetal{0.74, 0.75, 0.78};
const Colour kGlassDeep{0.05, 0.12, 0.30};
const Colour kGlassSky{0.30, 0.62, 0.90};
const Colour kBeaconRed{1.0, 0.18, 0.12};

// Crew cabin: a rounded block on top of the descent stage.
constexpr double kCabinX = kLanderCentreX;
constexpr double kCabinY = 7.6;
constexpr double kCabinRx = 8.3;
constexpr double kCabinRy = 5.0;

// Window on the cabin's forward (right) side.
constexpr double kWindowX = 28.4;
constexpr double kWindowY = 6.6;

// Descent stage: a wide box with chamfered corners.
constexpr double kBodyLeft = 12.6;
constexpr double kBodyRight = 37.4;
constexpr double kBodyTop = 10.8;
constexpr double kBodyBottom = 15.6;

// Engine bell under the descent stage.
constexpr double kBellTop = 15.4;
constexpr double kBellBottom = 18.3;

std::optional<Colour> Antenna(double x, double y) {
  const double tipX = 19.4;
  const double tipY = 1.75;
  const double tip = std::hypot(x - tipX, y - tipY);
  if (tip < 0.78) {
    return Shade(kBeaconRed, (x - tipX) / 0.8, (y - tipY) / 0.8, 0.45, 0.9);
  }
  if (SegmentDistance(x, y, 21.6, 3.4, tipX, tipY) < 0.42) {
    return kSteel * 1.55;
  }
  return std::nullopt;
}

std::optional<Colour> Cabin(double x, double y) {
  // Window: deep glass with a sky reflection and a glint, in a dark frame.
  const double wx = (x - kWindowX) / 2.7;
  const double wy = (y - kWindowY) / 2.1;
  const double w = wx * wx + wy * wy;
  if (w < 1.0) {
    const double sky = Smoothstep(0.4, -0.9, wy + 0.35 * wx);
    Colour glass = Mix(kGlassDeep, kGlassSky, sky * 0.8);
    if (std::hypot(x - (kWindowX - 0.9), y - (kWindowY - 0.7)) < 0.75) {
      glass = {0.85, 0.95, 1.0};
    }
    return glass;
  }
  if (w < 1.55) {
    return kSteel * 0.55;
  }

  // Small steering-jet blocks on both sides of the cabin.
  for (const double side : {-1.0, 1.0}) {
    const double jx = kCabinX + side * (kCabinRx + 0.3);
    if (std::abs(x - jx) < 0.9 && std::abs(y - 7.8) < 1.1) {
      return Shade(kSteel, side * 0.5, (y - 7.8) * 0.4, 0.4, 0.3);
    }
  }

  const double dx = x - kCabinX;
  const double dy = y - kCabinY;
  if (Superellipse(dx, dy, kCabinRx, kCabinRy, 2.4) < 1.0) {
    double nx = dx / (kCabinRx * 1.05);
    double ny = dy / (kCabinRy * 1.15);
    Colour hull = Shade(kHullSilver, nx * 0.9, ny * 0.85, 0.36, 0.3) * 0.92;
    // Hatch seam and panel line.
    if (std::abs(y - 9.6) < 0.22 || (std::abs(x - 21.2) < 0.2 && y > 4.6)) {
      hull = hull * 0.72;
    }
    return hull;
  }
  return std::nullopt;
}

std::optional<Colour> DescentStage(double x, double y) {
  if (x < kBodyLeft || x > kBodyRight || y < kBodyTop || y > kBodyBottom) {
    return std::nullopt;
  }
  const double chamfer = 1.4;
  const double fromSide = std::min(x - kBodyLeft, kBodyRight - x);
  const double fromTopBottom = std::min(y - kBodyTop, kBodyBottom - y);
  if (fromSide + fromTopBottom < chamfer) {
    return std::nullopt;
  }
  const double nx = (x - kLanderCentreX) / (kBodyRight - kLanderCentreX) * 0.85;
  double ny = 0.0;
  if (y - kBodyTop < 1.0) {
    ny = -0.6;  // lit top edge
  } else if (kBodyBottom - y < 1.0) {
    ny = 0.6;  // shadowed underside
  }
  // Crinkled foil: broad blotches of brighter and duller gold.
  const double crinkle = FractalNoise(x * 0.55, y * 0.9, 11U, 3);
  Colour foil = Shade(kFoilGold * (0.82 + 0.36 * crinkle), nx, ny, 0.3, 0.55);
  for (const double panel : {18.6, 25.0, 31.4}) {
    if (std::abs(x - panel) < 0.25 && y > kBodyTop + 0.9 && y < kBodyBottom - 0.6) {
      foil = foil * 0.62;
    }
  }
  return foil;
}

std::optional<Colour> EngineBell(double x, double y, bool thrusting) {
  if (y < kBellTop || y > kBellBottom) {
    return std::nullopt;
  }
  const double t = (y - kBellTop) / (kBellBottom - kBellTop);
  const double halfWidth = 2.2 + 2.0 * t * t + 0.6 * t;
  const double dx = x - kLanderCentreX;
  if (std::abs(dx) > halfWidth) {
    return std::nullopt;
  }
  if (thrusting && y > kBellBottom - 0.55 && std::abs(dx) < halfWidth - 0.7) {
    return Colour{1.0, 0.78, 0.42};  // hot throat seen at the mouth
  }
  Colour metal = Shade(kSteel * 1.2, dx / (halfWidth + 0.4), 0.1, 0.34, 0.6);
  if (y > kBellBottom - 0.7) {
    metal = metal * 1.25;  // rim
  }
  return metal;
}

std::optional<Colour> Legs(double x, double y) {
  for (const double side : {-1.0, 1.0}) {
    const double sideLight = side < 0.0 ? 1.0 : 0.78;
    // Foot pad: a flat dish on the ground line.
    const double footX = kLanderCentreX + side * 20.4;
    const double footTop = 23.0;
    const double footBottom = 24.85;
    if (y > footTop && y < footBottom) {
      const double t = (y - footTop) / (footBottom - footTop);
      const double halfWidth = 1.5 + 1.5 * std::sqrt(t);
      if (std::abs(x - footX) < halfWidth) {
        const double nx = (x - footX) / 3.4;
        return Shade(kLegMetal, nx, -0.55 + t, 0.36, 0.4) * sideLight;
      }
    }
    // Main leg from the descent stage's side down to the foot.
    const double hipX = kLanderCentreX + side * 10.8;
    if (SegmentDistance(x, y, hipX, 12.6, footX, 23.2) < 0.78) {
      return Shade(kLegMetal, side * 0.45, -0.35, 0.38, 0.4) * sideLight;
    }
    // Brace from under the stage out to the leg's knee.
    if (SegmentDistance(x, y, kLanderCentreX + side * 7.2, 15.2, kLanderCentreX + side * 16.4, 18.9) < 0.48) {
      return kSteel * (0.95 * sideLight);
    }
  }
  return std::nullopt;
}

// Exhaust plume: a white-hot core shading out through yellow and orange to a red fringe.
std::optional<Colour> Flame(double x, double y) {
  const double top = kBellBottom - 0.3;
  const double bottom = 24.9;
  if (y < top || y > bottom) {
    return std::nullopt;
  }
  const double t = (y - top) / (bottom - top);
  const double flicker = ValueNoise(x * 0.9, y * 0.6, 77U) - 0.5;
  const double halfWidth = (4.4 - 0.6 * t) * std::pow(1.0 - t, 0.55) + 0.3 + 0.9 * flicker * t;
  const double dx = std::abs(x - kLanderCentreX);
  if (dx > halfWidth) {
    return std::nullopt;
  }
  const double heat = (1.0 - dx / halfWidth) * (1.0 - 0.55 * t) + 0.15 * flicker;
  const Colour red{0.85, 0.16, 0.04};
  const Colour orange{1.0, 0.52, 0.08};
  const Colour yellow{1.0, 0.86, 0.30};
  const Colour white{1.0, 0.98, 0.88};
  if (heat < 0.3) {
    return Mix(red, orange, heat / 0.3);
  }
  if (heat < 0.6) {
    return Mix(orange, yellow, (heat - 0.3) / 0.3);
  }
  return Mix(yellow, white, Clamp01((heat - 0.6) / 0.3));
}

}  // namespace

std::optional<Colour> LanderColourAt(double x, double y, bool thrusting) {
  if (auto c = Antenna(x, y)) {
    return c;
  }
  if (auto c = DescentStage(x, y)) {
    return c;
  }
  if (auto c = Cabin(x, y)) {
    return c;
  }
  if (auto c = EngineBell(x, y, thrusting)) {
    return c;
  }
  if (auto c = Legs(x, y)) {
    return c;
  }
  if (thrusting) {
    return Flame(x, y);
  }
  return std::nullopt;
}

Image DrawShip(bool thrusting) {
  Image image(kShipWidth, kShipHeight);
  // The outermost rows and columns stay black: they wipe the trail as the ship moves.
  for (int y = 1; y < kShipHeight - 1; ++y) {
    for (int x = 1; x < kShipWidth - 1; ++x) {
      image.Set(x, y, Supersample(x, y, 4, [thrusting](double sx, double sy) {
                  return LanderColourAt(sx, sy, thrusting).value_or(Colour{});
                }));
    }
  }
  return image;
}

}  // namespace assetgen
