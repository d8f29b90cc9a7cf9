// Seeded random numbers and smooth noise, so every run of the generator draws the same art.
#pragma once

#include <cstdint>

namespace assetgen {

// Small fixed-seed generator (splitmix64): the only source of randomness in the assets.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next();
  // Uniform in [0, 1).
  double Unit();
  // Uniform in [lo, hi).
  double Range(double lo, double hi);
  // Uniform integer in [0, n).
  int Below(int n);

 private:
  std::uint64_t state_;
};

// Hash of a lattice point, uniform in [0, 1).
double LatticeValue(int x, int y, std::uint32_t seed);

// Smoothly interpolated value noise in [0, 1].
double ValueNoise(double x, double y, std::uint32_t seed);

// Sum of `octaves` layers of value noise, each twice as fine and half as strong, in [0, 1].
double FractalNoise(double x, double y, std::uint32_t seed, int octaves);

}  // namespace assetgen
