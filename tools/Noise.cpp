// The seeded random number generator, and smooth value noise from hashed lattice points.
#include "tools/Noise.h"

#include <cmath>

namespace assetgen {

// Only the fixed odd step changes the state; the mixing shapes the returned value alone. Each call
// advances the state, so adding or reordering draws changes the later ones.
std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53 and not
// 1.
double Rng::Unit() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double Rng::Range(double lo, double hi) {
  return lo + (hi - lo) * Unit();
}

// n must be positive; zero would divide by zero.
int Rng::Below(int n) {
  return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

namespace {

std::uint32_t MixBits(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6BU;
  h ^= h >> 13;
  h *= 0xC2B2AE35U;
  h ^= h >> 16;
  return h;
}

// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without creases.
double Fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

}  // namespace

double LatticeValue(int x, int y, std::uint32_t seed) {
  std::uint32_t h = MixBits(seed * 0x9E3779B1U + 0x7F4A7C15U);
  // Mixing between x and y makes their order count, and the unsigned casts let negative
  // coordinates wrap.
  h = MixBits(h ^ (static_cast<std::uint32_t>(x) * 0x85EBCA77U));
  h = MixBits(h ^ (static_cast<std::uint32_t>(y) * 0x27D4EB2FU));
  return static_cast<double>(h) / 4294967296.0;
}

double ValueNoise(double x, double y, std::uint32_t seed) {
  // Floor, unlike a plain cast, keeps the fraction positive: x = -0.25 gives cell -1 and fraction
  // 0.75.
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = Fade(x - fx);
  const double ty = Fade(y - fy);
  const double v00 = LatticeValue(ix, iy, seed);
  const double v10 = LatticeValue(ix + 1, iy, seed);
  const double v01 = LatticeValue(ix, iy + 1, seed);
  const double v11 = LatticeValue(ix + 1, iy + 1, seed);
  const double top = v00 + (v10 - v00) * tx;
  const double bottom = v01 + (v11 - v01) * tx;
  return top + (bottom - top) * ty;
}

double FractalNoise(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0.0;
  double weight = 0.0;
  double amplitude = 1.0;
  double frequency = 1.0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * ValueNoise(x * frequency, y * frequency, seed + static_cast<std::uint32_t>(i) * 101U);
    weight += amplitude;
    amplitude *= 0.5;
    frequency *= 2.0;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75, and dividing by that restores the range. octaves
  // must be at least 1, or this is 0 / 0.
  return sum / weight;
}

}  // namespace assetgen
