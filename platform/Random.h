// Random numbers as the run-time library gives them: a generator reseeded from the clock on request.
#pragma once

#include <cstdint>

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
class ClockSeededRandom final : public RandomSource {
 public:
  static constexpr double kLargestDraw = 1.0 - 0x1.0p-32;

  void Randomize() override;
  double Random() override;

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};
