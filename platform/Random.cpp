// A small, fast generator (splitmix64) seeded from the high-resolution clock.
#include "platform/Random.h"

#include <chrono>

void ClockSeededRandom::Randomize() {
  state_ = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

double ClockSeededRandom::Random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return static_cast<double>(z >> 32) * 0x1.0p-32;
}
