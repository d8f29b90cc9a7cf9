// Random numbers as the run-time library gives them: a generator reseeded from the clock on request.
#pragma once

#include <cstdint>
#include <optional>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Reseeds the generator from the clock.
  virtual void Randomize() = 0;
  // A number drawn uniformly with 0 <= r < 1.
  virtual double Random() = 0;
};

// Draws have 32 bits, like the run-time library's: the largest, 1 - 2^-32, stays below 1 after any
// small scaling and offset (a 53-bit draw just below 1 would round 80 x r + 430 up to 510).
//
// For screenshots and scripted play, the environment variable ORVEX_RANDOM_SEED (a decimal number)
// makes the draws reproducible: the first Randomize starts the generator from that number and later
// ones leave it running, so every run draws the same sequence (a new pad for each game, the same pads
// in every run). Without it every Randomize reseeds from the clock.
class ClockSeededRandom final : public RandomSource {
 public:
  static constexpr double kLargestDraw = 1.0 - 0x1.0p-32;

  // Reads ORVEX_RANDOM_SEED; a value that is not a decimal number is reported on stderr and ignored.
  ClockSeededRandom();
  // Draws as with ORVEX_RANDOM_SEED set to the seed (from the clock without one), whatever the environment.
  explicit ClockSeededRandom(std::optional<std::uint64_t> seed) : fixedSeed_(seed) {}

  void Randomize() override;
  double Random() override;

  // The seed given through ORVEX_RANDOM_SEED, if any.
  static std::optional<std::uint64_t> SeedFromEnvironment();

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
  std::optional<std::uint64_t> fixedSeed_;
  bool seeded_ = false;
};
