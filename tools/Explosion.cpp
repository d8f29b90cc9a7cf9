// Six frames drawn over the ship where it was lost: flash, growing fireball, break-up, embers,
// and the wreck left on the ground (also shown at the old crash site when the next game starts).

#include <array>
#include <cmath>
#include <numbers>

#include "Art.h"
#include "Lander.h"
#include "Noise.h"

namespace assetgen {

namespace {

constexpr double kBlastX = kLanderCentreX;
constexpr double kBlastY = 12.5;
// The blast spreads sideways more than up and down: distances are measured with x squeezed.
constexpr double kSpread = 1.7;
constexpr double kGround = 24.9;

// Black through dark red, red, orange and yellow to white as heat rises from 0 to 1.1.
Colour fire(double heat) {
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
      return mix(kStops[i - 1].colour, kStops[i].colour, t);
    }
  }
  return kStops.back().colour;
}

const Colour kSmokeDark{0.13, 0.11, 0.10};
const Colour kSmokeLight{0.30, 0.27, 0.24};

double blastRadius(double x, double y) {
  return std::hypot((x - kBlastX) / kSpread, y - kBlastY);
}

Colour flash(double x, double y) {
  const double dx = std::abs(x - kBlastX);
  const double dy = std::abs(y - kBlastY);
  const double r = blastRadius(x, y);
  double heat = 1.35 * std::exp(-(r / 4.2) * (r / 4.2)) + 0.5 * std::exp(-r / 6.5);
  heat += 0.95 * std::exp(-dy / 0.75) * std::exp(-dx / 15.0);                         // horizontal spike
  heat += 0.85 * std::exp(-dx / 0.85) * std::exp(-dy / 8.0);                          // vertical spike
  heat += 0.45 * std::exp(-std::abs(dx / kSpread - dy) / 0.55) * std::exp(-r / 5.5);  // diagonals
  // The ship itself glows white-hot in the moment it bursts.
  if (landerColourAt(x, y, false)) {
    heat = std::max(heat, 0.8 + 0.25 * std::exp(-r / 8.0));
  }
  return fire(heat);
}

Colour fireball(double x, double y, double radius, double core, std::uint32_t seed) {
  const double r = blastRadius(x, y);
  const double lumps = fractalNoise(x * 0.24, y * 0.38, seed, 3);
  const double detail = valueNoise(x * 0.8, y * 0.9, seed + 7U);
  const double rr = r / (radius * (0.72 + 0.5 * lumps));
  if (rr >= 1.25) {
    return {};
  }
  const double heat = (1.0 - rr) * core + 0.28 * (detail - 0.5) + 0.2 * (lumps - 0.5);
  if (rr > 0.9 || heat < 0.12) {
    // A ragged collar of smoke around the fire.
    const double smoke = (1.0 - smoothstep(0.9, 1.25, rr)) * (0.5 + 0.5 * detail);
    return mix(Colour{}, mix(kSmokeDark, kSmokeLight, detail), smoke) + fire(std::max(heat, 0.0)) * 0.5;
  }
  return fire(heat);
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

Colour breakUp(double x, double y) {
  const double r = blastRadius(x, y);
  const double clumps = fractalNoise(x * 0.3, y * 0.45, 41U, 3);
  const double detail = valueNoise(x * 0.9, y * 1.1, 43U);
  Colour c{};
  const double reach = r / 12.5;
  if (reach < 1.0) {
    // The fireball tears into separate burning clumps with smoke between them.
    const double body = clumps - 0.42 - 0.25 * reach;
    if (body > 0.0) {
      c = fire(0.25 + body * 2.2 + 0.15 * (detail - 0.5) - 0.2 * reach);
    } else {
      const double smoke = smoothstep(1.0, 0.4, reach) * smoothstep(-0.25, 0.0, body);
      c = mix(Colour{}, mix(kSmokeDark, kSmokeLight, detail), smoke * 0.85);
    }
  }
  // Flying fragments with glowing streaks back towards the centre.
  for (const Fragment& f : kFragments) {
    const double ux = std::cos(f.angle) * kSpread;
    const double uy = std::sin(f.angle);
    const double d = 12.0 * f.distance;
    const double fx = kBlastX + ux * d;
    const double fy = kBlastY + uy * d;
    const double px = x - fx;
    const double py = y - fy;
    if (std::hypot(px, py) < 0.85) {
      return Colour{0.62, 0.58, 0.52};
    }
    // Streak: along the path back to the blast, fading with distance from the piece.
    const double len = std::hypot(ux, uy);
    const double along = -(px * ux + py * uy) / len;
    const double across = std::abs(px * uy - py * ux) / len;
    if (along > 0.0 && along < 6.0 && across < 0.45) {
      c = c + fire(0.9 - along * 0.13) * (1.0 - along / 6.0);
    }
  }
  return c;
}

// The heap of wreckage left on the ground; `glow` sets how brightly its embers still burn.
std::optional<Colour> wreck(double x, double y, double glow) {
  // Glowing embers in the heap.
  constexpr std::array<std::array<double, 2>, 6> kEmbers{{
      {17.0, 22.9},
      {27.8, 19.6},
      {24.6, 23.2},
      {33.6, 22.4},
      {12.8, 23.8},
      {30.2, 21.8},
  }};
  for (const auto& e : kEmbers) {
    const double d = std::hypot(x - e[0], y - e[1]);
    if (d < 0.75) {
      return Colour{1.0, 0.55, 0.12} * glow;
    }
  }

  // A torn-off leg standing up out of the heap, another lying on the ground.
  auto segment = [](double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
  };
  if (segment(x, y, 31.0, 21.0, 38.8, 13.8) < 0.62) {
    return Colour{0.58, 0.58, 0.60} * (0.75 + 0.35 * (38.8 - x) / 7.8);
  }
  if (segment(x, y, 5.5, 24.3, 12.5, 22.6) < 0.55) {
    return Colour{0.50, 0.50, 0.52};
  }
  // Foot pad thrown clear, lying flat.
  if (std::hypot((x - 44.6) / 2.3, (y - 24.2) / 0.7) < 1.0) {
    return Colour{0.52, 0.52, 0.54} * (y < 24.0 ? 1.2 : 0.8);
  }

  // The cabin, knocked over, half buried and torn open along a jagged break.
  const double angle = -0.5;
  const double cx = 21.0;
  const double cy = 19.6;
  const double lx = std::cos(angle) * (x - cx) + std::sin(angle) * (y - cy);
  const double ly = -std::sin(angle) * (x - cx) + std::cos(angle) * (y - cy);
  const double shell = std::pow(std::abs(lx / 4.6), 2.4) + std::pow(std::abs(ly / 3.0), 2.4);
  const double tear = 1.6 + 0.9 * std::sin(ly * 2.3) + 0.5 * std::sin(ly * 5.1);
  if (shell < 1.0 && lx < tear) {
    if (lx > tear - 0.8) {
      return Colour{0.08, 0.07, 0.07};  // the torn edge, dark inside
    }
    if (std::hypot((lx - 0.2) / 1.4, (ly + 0.6) / 1.0) < 1.0) {
      return Colour{0.04, 0.05, 0.07};  // empty window frame
    }
    const double soot = fractalNoise(x * 0.7, y * 0.7, 61U, 2);
    const double lightness = 0.95 - 0.32 * (ly + 3.0) / 6.0 - 0.22 * (lx / 4.6);
    return Colour{0.52, 0.52, 0.55} * (lightness * (0.55 + 0.55 * soot));
  }

  // The mound of scorched plates and debris itself.
  const double ridge = 6.6 * std::exp(-((x - 24.0) / 10.5) * ((x - 24.0) / 10.5)) +
                       1.4 * (valueNoise(x * 0.5, 3.0, 67U) - 0.35);
  const double top = kGround - ridge;
  if (y < top || y > kGround || x < 5.0 || x > 43.0) {
    return std::nullopt;
  }
  // Patchwork of pieces: rows of plates of varying length, each of one material.
  const double rowHeight = 1.6;
  const double row = std::floor(y / rowHeight);
  const int rowIndex = static_cast<int>(row);
  const double shift = latticeValue(0, rowIndex, 69U) * 3.0;
  const double plateWidth = 2.0 + latticeValue(1, rowIndex, 69U) * 1.6;
  const double column = std::floor((x + shift) / plateWidth);
  const double pick = latticeValue(static_cast<int>(column), rowIndex, 71U);
  Colour piece;
  if (pick < 0.34) {
    piece = {0.20, 0.18, 0.16};  // charred
  } else if (pick < 0.62) {
    piece = {0.58, 0.42, 0.16};  // scorched foil
  } else if (pick < 0.84) {
    piece = {0.44, 0.44, 0.46};  // bare metal
  } else {
    piece = {0.34, 0.20, 0.11};  // rust-brown insulation
  }
  const double inRow = y / rowHeight - row;
  const double inPlate = (x + shift) / plateWidth - column;
  if (inRow > 0.72 || inPlate < 0.12) {
    piece = piece * 0.3;  // the cracks between pieces
  } else if (inRow < 0.3) {
    piece = piece * 1.18;  // each plate's lit upper edge
  }
  const double grain = fractalNoise(x * 0.9, y * 0.9, 73U, 2);
  const double depth = clamp01((y - top) / 6.0);
  Colour debris = piece * ((0.75 + 0.45 * grain) * (1.0 - 0.3 * depth));
  if (y - top < 0.9) {
    debris = debris * 1.25;  // sunlit crest of the heap
  }
  // Faint red heat deep in the heap.
  const double heat = glow * 0.4 * smoothstep(0.6, 0.82, valueNoise(x * 0.6, y * 0.9, 79U));
  return debris + Colour{0.7, 0.18, 0.03} * heat;
}

Colour embers(double x, double y) {
  // Smoke drifting up from the heap.
  const double rise = clamp01((kGround - y) / 20.0);
  const double plume = std::exp(-std::pow((x - kBlastX - 2.0 * rise * 4.0) / (7.0 + 8.0 * rise), 2.0));
  const double haze = fractalNoise(x * 0.25, y * 0.3 + 3.0, 83U, 3);
  Colour c = mix(Colour{}, mix(kSmokeDark, kSmokeLight, haze), plume * smoothstep(0.35, 0.75, haze) * 0.9);

  // Small flames still licking the top of the heap.
  const double lick = valueNoise(x * 0.7, 0.0, 89U);
  const double flameTop = 16.5 + 3.0 * (1.0 - lick);
  if (std::abs(x - 24.0) < 10.0 && y > flameTop && y < 21.0) {
    const double heat = (y - flameTop) / (21.0 - flameTop) * 0.6 * lick;
    c = c + fire(heat);
  }
  if (auto heap = wreck(x, y, 1.0)) {
    return *heap;
  }
  return c;
}

// Scattered sparks of the fading blast.
Colour sparks(double x, double y, const Colour& under) {
  Rng rng(0x5EED0005ULL);
  for (int i = 0; i < 26; ++i) {
    const double a = rng.range(0.0, 2.0 * std::numbers::pi);
    const double d = rng.range(3.0, 12.0);
    const double sx = kBlastX + std::cos(a) * d * kSpread;
    const double sy = std::min(kBlastY + std::sin(a) * d, 23.5);
    const double bright = rng.range(0.35, 0.8);
    if (std::hypot(x - sx, y - sy) < 0.6) {
      return fire(bright);
    }
  }
  return under;
}

Colour wreckWithSmoke(double x, double y) {
  if (auto heap = wreck(x, y, 0.55)) {
    return *heap;
  }
  // A thin wisp of smoke still rising from the heap.
  if (y < 18.0 && y > 3.0) {
    const double centre = 25.5 + 1.8 * std::sin(y * 0.45) + (18.0 - y) * 0.18;
    const double width = 0.8 + (18.0 - y) * 0.06;
    const double fade = smoothstep(3.0, 9.0, y);
    const double wisp = std::exp(-std::pow((x - centre) / width, 2.0)) * fade;
    return kSmokeLight * (0.55 * wisp);
  }
  return {};
}

Colour explosionColour(int frame, double x, double y) {
  switch (frame) {
    case 1:
      return flash(x, y);
    case 2:
      return fireball(x, y, 8.2, 1.45, 21U);
    case 3:
      return fireball(x, y, 10.5, 1.05, 23U);
    case 4:
      return breakUp(x, y);
    case 5:
      return sparks(x, y, embers(x, y));
    default:
      return wreckWithSmoke(x, y);
  }
}

}  // namespace

Image drawExplosion(int frame) {
  Image image(kShipWidth, kShipHeight);
  // Every frame is opaque and keeps the ship's black border, so it covers what came before.
  for (int y = 1; y < kShipHeight - 1; ++y) {
    for (int x = 1; x < kShipWidth - 1; ++x) {
      image.set(x, y, supersample(x, y, 3, [frame](double sx, double sy) {
                  return explosionColour(frame, sx, sy);
                }));
    }
  }
  return image;
}

}  // namespace assetgen
