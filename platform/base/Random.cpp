// A small, fast generator (splitmix64) seeded from the high-resolution clock, or once from a fixed seed.
#include "platform/base/Random.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// A seed from the environment is loaded into state_ by the first Randomize only; without one, each
// Randomize loads the clock. Random steps state_ by a constant and mixes a copy, so the state
// alone decides the draws that follow.
ClockSeededRandom::ClockSeededRandom() : fixedSeed_(SeedFromEnvironment()) {}

std::optional<std::uint64_t> ClockSeededRandom::SeedFromEnvironment() {
  const char* text = std::getenv("ORVEX_RANDOM_SEED");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  // strtoull would accept a leading space or sign, hence the digit test; "12x" fails at *end.
  if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE) {
    std::fprintf(stderr, "Rudo: ORVEX_RANDOM_SEED=%s is not a decimal number; the clock seeds the pads.\n",
                 text);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(seed);
}

void ClockSeededRandom::Randomize() {
  if (fixedSeed_) {
    if (!seeded_) state_ = *fixedSeed_;
    seeded_ = true;
    return;
  }
  state_ = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

double ClockSeededRandom::Random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  // The upper 32 bits over 2^32: 0x80000000 gives 0.5.
  return static_cast<double>(z >> 32) * 0x1.0p-32;
}
