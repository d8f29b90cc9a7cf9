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

class ClockSeededRandom final : public RandomSource {
 public:
  void Randomize() override;
  double Random() override;

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};
