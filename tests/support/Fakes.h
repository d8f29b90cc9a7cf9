// The outside services a test controls: a clock it sets, a sound system that notes what it is asked, random
// draws it queues.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/sound/TMediaPlayer.h"

class FakeClock final : public Clock {
 public:
  std::int64_t NowNs() const override { return now_; }
  void AdvanceMs(double ms) { now_ += static_cast<std::int64_t>(ms * 1e6); }
  void AdvanceNs(std::int64_t ns) { now_ += ns; }

 private:
  std::int64_t now_ = 1'000'000'000;
};

// What the game asked of its sound system, in order: "load <path>", "start", "unload".
struct SoundLog {
  std::vector<std::string> calls;
  std::set<std::string> unreadable;  // paths whose Load fails
};

class RecordingSound final : public SoundDevice {
 public:
  explicit RecordingSound(std::shared_ptr<SoundLog> log) : log_(std::move(log)) {}
  void Load(const std::string& path) override;
  bool Start() override;
  void Unload() override;

 private:
  std::shared_ptr<SoundLog> log_;
};

// Hands out the draws the test queued; once they run out, those of the generator `then` when there is one
// (which sees every reseed too), else 0.5. Counts the reseeds.
class ScriptedRandom final : public RandomSource {
 public:
  void Randomize() override {
    ++reseeds;
    if (then) then->Randomize();
  }
  double Random() override;
  std::deque<double> draws;
  std::unique_ptr<RandomSource> then;
  int reseeds = 0;
};
