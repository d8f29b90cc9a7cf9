// Several landing episodes stepped in one call, each reset in the step after its end (next-step autoreset).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "env/Lander.h"

class LanderBatch {
 public:
  LanderBatch(int n, const std::string& assets, int level, int maxTicks, double shaping);

  int Size() const { return static_cast<int>(landers_.size()); }
  // Resets every episode, episode i with seeds[i]; writes the n observations.
  void Reset(const std::vector<std::uint64_t>& seeds, float* observations);
  // Steps episode i with actions[i]; an episode that ended in the previous call is reset instead (its action
  // unused) with the next seed of its own sequence, and gives its first observation, reward 0, not ended.
  // Checks every action before any episode moves: throws std::out_of_range naming the first bad one.
  void Step(const std::int64_t* actions, float* observations, double* rewards, bool* terminated, bool* truncated);
  const Lander& At(int i) const { return landers_.at(static_cast<std::size_t>(i)); }
  std::uint64_t SeedOf(int i) const { return seeds_.at(static_cast<std::size_t>(i)); }
  // The seed an autoreset takes after `seed`: SplitMix64's next value.
  static std::uint64_t NextSeed(std::uint64_t seed);

 private:
  std::vector<Lander> landers_;
  std::vector<std::uint64_t> seeds_;
  bool started_ = false;
};
