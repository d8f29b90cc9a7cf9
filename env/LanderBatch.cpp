// The batch of landing episodes: one loop over them per step, with next-step autoreset.
#include "env/LanderBatch.h"

#include <cstring>
#include <stdexcept>

// Keeps n episodes side by side, index i standing for the same game in landers_, seeds_ and the
// caller's arrays. Reset must come first: it stores the seeds and starts the episodes. Step then
// moves a game or, when its Done() is already true, restarts it from a seed derived from the
// stored one. Observations go out as consecutive rows of kObservationSize floats, so the caller's
// buffer must hold n rows.
LanderBatch::LanderBatch(int n, const std::string& assets, int level, int maxTicks, double shaping) {
  if (n < 1) throw std::invalid_argument("a vector environment has 1 or more games");
  landers_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) landers_.emplace_back(assets, level, maxTicks, shaping);
  seeds_.resize(static_cast<std::size_t>(n));
}

// Step stores this mixed result as the game's next seed, so a sequence feeds its outputs back in.
std::uint64_t LanderBatch::NextSeed(std::uint64_t seed) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

void LanderBatch::Reset(const std::vector<std::uint64_t>& seeds, float* observations) {
  if (seeds.size() != landers_.size()) throw std::invalid_argument("one seed for each game");
  for (std::size_t i = 0; i < landers_.size(); ++i) {
    seeds_[i] = seeds[i];
    landers_[i].Reset(seeds[i]);
    const Observation o = landers_[i].Observe();
    std::memcpy(observations + i * kObservationSize, o.data(), sizeof o);
  }
  // Set after the loop, so a first Reset that throws partway leaves Step still refusing.
  started_ = true;
}

void LanderBatch::Step(const std::int64_t* actions, float* observations, double* rewards, bool* terminated,
                       bool* truncated) {
  if (!started_) throw EpisodeNotRunning("step() before reset(): call reset() first");
  for (std::size_t i = 0; i < landers_.size(); ++i)
    if (actions[i] < 0 || actions[i] >= kLanderActions)
      throw std::out_of_range("action " + std::to_string(actions[i]) + " of game " + std::to_string(i) +
                              ": an action is 0, 1, 2 or 3");
  for (std::size_t i = 0; i < landers_.size(); ++i) {
    Lander& lander = landers_[i];
    Observation o;
    if (lander.Done()) {
      seeds_[i] = NextSeed(seeds_[i]);
      lander.Reset(seeds_[i]);
      o = lander.Observe();
      rewards[i] = 0;
      terminated[i] = truncated[i] = false;
    } else {
      // The range check above makes this narrowing lossless; unchecked, 4294967297 would become
      // action 1.
      const StepResult r = lander.Step(static_cast<int>(actions[i]));
      o = r.observation;
      rewards[i] = r.reward;
      terminated[i] = r.terminated;
      truncated[i] = r.truncated;
    }
    std::memcpy(observations + i * kObservationSize, o.data(), sizeof o);
  }
}
