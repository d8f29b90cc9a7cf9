// Six frames drawn over the ship where it was lost: a flash that grows into a fireball, breaks up
// into embers and dies away to a faint wisp of smoke (also shown at the old place when the next
// game starts, on the ground or in mid-air). Each frame fades to pure black well inside its edges,
// so the black margin that erases the ship never shows as a box.

#include <array>
#include <cmath>
#include <numbers>

#include "tools/Art.h"
#include "tools/Lander.h"
#include "tools/Noise.h"

namespace assetgen {

namespace {

// The blast's heart lies a little below the ship's middle, so that it spreads over the ground or
// the pad the ship was lost on.
constexpr double kBlastX = kLanderCentreX;
constexpr double kBlastY = 14.5;
// The blast spreads sideways more than up and down: distances are measured with x squeezed.
constexpr double kSpread = 1.7;
// The largest (egg-shaped) ellipse any frame reaches; outside it every frame is pure black,
// which leaves four black columns at each side and three black rows at the top and bottom.
constexpr double kReachX = 21.0;
constexpr double kReachUp = 11.5;
constexpr double kReachDown = 8.5;

// Black through dark red, red, orange and yellow to white as heat rises from 0 to 1.1.
Colour Fire(double heat) {
  struct Stop {
    double at;
    Colour colour;
  };
  static constexpr std::array<Stop, 7> kStops{{
      {0.0, {0.0, 0.0, 0.0}},
      {0.15, {0.36, 0.05, 0.02}},
      {0.35, {0.82, 0.14, 0.03}},
      {0.55, {1.0, 0.46, 0.06}},
      {0.75, {1.0, 0.80, 0.24}},
      {0.95, {1.0, 0.97, 0.78}},
      {1.1, {1.0, 1.0, 1.0}},
  }};
  if (heat <= 0.0) {
    return kStops.front().colour;
  }
  for (std::size_t i = 1; i < kStops.size(); ++i) {
    if (heat < kStops[i].at) {
      const double t = (heat - kStops[i - 1].at) / (kStops[i].at - kStops[i - 1].at);
      return Mix(kStops[i - 1].colour, kStops[i].colour, t);
    }
  }
  return kStops.back().colour;
}

const Colour kSmokeDark{0.13, 0.11, 0.10};
const Colour kSmokeLight{0.30, 0.27, 0.24};

double BlastRadius(double x, double y) {
  return std::hypot((x - kBlastX) / kSpread, y - kBlastY);
}

// 1 well inside the ellipse of `size` times the largest reach, falling smoothly to 0 at its rim.
double Envelope(double x, double y, double size) {
  const double reachY = y < kBlastY ? kReachUp : kReachDown;
  const double e = std::hypot((x - kBlastX) / (kReachX * size), (y - kBlastY) / (reachY * size));
  return 1.0 - Smoothstep(0.5, 1.0, e);
}

// The moment the ship bursts: a small white-hot core with short rays, the hull glowing through.
Colour Flash(double x, double y) {
  const double dx = std::abs(x - kBlastX);
  const double dy = std::abs(y - kBlastY);
  const double r = BlastRadius(x, y);
  double heat = 1.4 * std::exp(-(r / 3.2) * (r / 3.2)) + 0.45 * std::exp(-r / 4.0);
  heat += 1.0 * std::exp(-dy / 0.7) * std::exp(-dx / 9.0);                           // horizontal ray
  heat += 0.9 * std::exp(-dx / 0.8) * std::exp(-dy / 4.5);                           // vertical ray
  heat += 0.35 * std::exp(-std::abs(dx / kSpread - dy) / 0.5) * std::exp(-r / 3.0);  // diagonals
  if (LanderColourAt(x, y, false)) {
    heat = std::max(heat, 0.75 * std::exp(-r / 9.0));
  }
  return Fire(heat) * Envelope(x, y, 0.75);
}

Colour Fireball(double x, double y, double radius, double core, double size, std::uint32_t seed) {
  const double r = BlastRadius(x, y);
  const double lumps = FractalNoise(x * 0.24, y * 0.38, seed, 3);
  const double detail = ValueNoise(x * 0.8, y * 0.9, seed + 7U);
  const double rr = r / (radius * (0.72 + 0.5 * lumps));
  Colour c{};
  if (rr < 1.25) {
    const double heat = (1.0 - rr) * core + 0.28 * (detail - 0.5) + 0.2 * (lumps - 0.5);
    if (rr > 0.9 || heat < 0.12) {
      // A ragged collar of smoke around the fire.
      const double smoke = (1.0 - Smoothstep(0.9, 1.25, rr)) * (0.5 + 0.5 * detail);
      c = Mix(Colour{}, Mix(kSmokeDark, kSmokeLight, detail), smoke) + Fire(std::max(heat, 0.0)) * 0.5;
    } else {
      c = Fire(heat);
    }
  }
  return c * Envelope(x, y, size);
}

struct Fragment {
  double angle;
  double distance;
};

// Pieces of hull thrown out of the blast.
constexpr std::array<Fragment, 9> kFragments{{
    {0.15, 1.0},
    {0.8, 0.85},
    {1.45, 0.95},
    {2.2, 0.9},
    {2.75, 1.05},
    {3.5, 0.8},
    {4.1, 0.95},
    {4.9, 0.7},
    {5.6, 0.9},
}};

Colour BreakUp(double x, double y) {
  const double r = BlastRadius(x, y);
  const double clumps = FractalNoise(x * 0.3, y * 0.45, 41U, 3);
  const double detail = ValueNoise(x * 0.9, y * 1.1, 43U);
  Colour c{};
  const double reach = r / 10.5;
  if (reach < 1.0) {
    // The fireball tears into separate burning clumps with smoke between them.
    const double body = clumps - 0.42 - 0.25 * reach;
    if (body > 0.0) {
      c = Fire(0.2 + body * 2.0 + 0.15 * (detail - 0.5) - 0.25 * reach);
    } else {
      const double smoke = Smoothstep(1.0, 0.4, reach) * Smoothstep(-0.25, 0.0, body);
      c = Mix(Colour{}, Mix(kSmokeDark, kSmokeLight, detail), smoke * 0.85);
    }
  }
  // Flying fragments with glowing streaks back towards the centre.
  for (const Fragment& f : kFragments) {
    const double ux = std::cos(f.angle) * kSpread;
    const double uy = std::sin(f.angle);
    // Pieces thrown downwards soon hit the surface under the ship.
    const double d = 8.0 * f.distance * (uy > 0.0 ? 0.6 : 1.0);
    const double fx = kBlastX + ux * d;
    const double fy = kBlastY + uy * d;
    const double px = x - fx;
    const double py = y - fy;
    if (std::hypot(px, py) < 0.8) {
      c = Colour{0.62, 0.50, 0.40};
      break;
    }
    // Streak: along the path back to the blast, fading with distance from the piece.
    const double len = std::hypot(ux, uy);
    const double along = -(px * ux + py * uy) / len;
    const double across = std::abs(px * uy - py * ux) / len;
    if (along > 0.0 && along < 5.0 && across < 0.45) {
      c = c + Fire(0.85 - along * 0.14) * (1.0 - along / 5.0);
    }
  }
  return c * Envelope(x, y, 1.0);
}

// The blast burnt out: a haze of smoke with scattered dying sparks.
Colour Embers(double x, double y) {
  const double r = BlastRadius(x, y);
  const double haze = FractalNoise(x * 0.22, y * 0.3 + 3.0, 83U, 3);
  const double cloud = std::exp(-(r / 8.5) * (r / 8.5)) * Smoothstep(0.3, 0.7, haze);
  Colour c = Mix(kSmokeDark, kSmokeLight, haze) * (0.85 * cloud);
  // A last dull glow at the heart of the cloud.
  c = c + Fire(0.28 * std::exp(-(r / 3.5) * (r / 3.5)) * (0.6 + 0.8 * haze));
  Rng rng(0x5EED0005ULL);
  for (int i = 0; i < 22; ++i) {
    const double a = rng.Range(0.0, 2.0 * std::numbers::pi);
    const double d = rng.Range(2.5, 9.0);
    const double sx = kBlastX + std::cos(a) * d * kSpread;
    const double sy = kBlastY + std::sin(a) * d;
    const double bright = rng.Range(0.3, 0.62);
    if (std::hypot(x - sx, y - sy) < 0.6) {
      c = Fire(bright);
      break;
    }
  }
  return c * Envelope(x, y, 0.95);
}

// All that is left: a faint grey wisp of smoke curling up where the ship was. It keeps to the
// upper rows: on the ground the strip's black sky rows are drawn over the lower ones when the next
// game starts, and in mid-air it needs nothing under it.
Colour Wisp(double x, double y) {
  const double haze = FractalNoise(x * 0.3, y * 0.35 + 11.0, 97U, 2);
  // The wisp climbs from the middle, swaying from side to side and drifting right as it spreads.
  const double rise = Clamp01((17.5 - y) / 15.0);
  const double centre = kBlastX - 1.5 + 2.2 * std::sin(rise * 6.5) + 5.0 * rise;
  const double width = 1.2 + 3.0 * rise * rise;
  const double strand = std::exp(-std::pow((x - centre) / width, 2.0));
  // It thickens from its foot and thins out to nothing at the top.
  const double along = Smoothstep(17.5, 14.0, y) * (1.0 - Smoothstep(0.55, 1.0, rise)) * (1.0 - 0.45 * rise);
  // A thin haze spreading round its upper part.
  const double spread = std::exp(-std::pow((x - centre) / (3.0 + 5.0 * rise), 2.0)) *
                        Smoothstep(0.05, 0.4, rise) * (1.0 - Smoothstep(0.6, 1.0, rise));
  const double density = (strand * along + 0.3 * spread) * (0.55 + 0.7 * haze);
  return Mix(kSmokeDark, kSmokeLight, haze) * (1.8 * Clamp01(density));
}

Colour ExplosionColour(int frame, double x, double y) {
  switch (frame) {
    case 1:
      return Flash(x, y);
    case 2:
      return Fireball(x, y, 8.0, 1.5, 0.85, 21U);
    case 3:
      return Fireball(x, y, 10.5, 1.1, 1.0, 23U);
    case 4:
      return BreakUp(x, y);
    case 5:
      return Embers(x, y);
    default:
      return Wisp(x, y);
  }
}

}  // namespace

Image DrawExplosion(int frame) {
  Image image(kShipWidth, kShipHeight);
  for (int y = 0; y < kShipHeight; ++y) {
    for (int x = 0; x < kShipWidth; ++x) {
      image.Set(x, y, Supersample(x, y, 3, [frame](double sx, double sy) {
                  return ExplosionColour(frame, sx, sy);
                }));
    }
  }
  return image;
}

}  // namespace assetgen
