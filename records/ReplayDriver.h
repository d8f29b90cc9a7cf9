// Plays a kept game again in the window: the script's keys, clicks, repaints and draws given to the form,
// each after exactly the ticks the script has before it, the ticks at the game's own speed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/LoopWatcher.h"

class TForm1;

// One line of a script, as the replay plays it.
struct ReplayStep {
  enum class Kind { Draws, Paint, Key, Click, Tick } kind = Kind::Paint;
  std::vector<double> draws;
  std::uint16_t key = 0;
  int x = 0;
  int y = 0;
  TMouseButton button = TMouseButton::mbLeft;
  int count = 1;  // a key's presses, a tick line's ticks
};

struct ReplayScript {
  std::deque<double> startDraws;  // the draws before the first other line, for start-up
  std::optional<std::uint64_t> seed;
  std::vector<ReplayStep> steps;  // the lines after them
  std::size_t watchedFrom = 0;    // the step where the kept game begins: the steps before it run at once
};

// The script of a kept game (the lines of tests/replay's language), its game beginning at line `from`; throws
// std::runtime_error naming the first line that makes no sense.
ReplayScript ParseReplay(const std::vector<std::string>& lines, std::size_t from);

class ReplayDriver final : public LoopWatcher {
 public:
  // `form` gives the game window once built; `leave` ends the program (Esc).
  ReplayDriver(ReplayScript script, std::function<TForm1*()> form, std::function<void()> leave);

  std::unique_ptr<RandomSource> ReplacementRandom() override;
  bool DrivesForm() override { return true; }
  bool TickMayRun() override;
  void Idle() override;
  bool Busy() override;
  void Ticked() override;
  bool KeyBeyondGame(std::uint16_t key) override;

  // Whether every line has been played.
  bool Ended() const { return next_ >= script_.steps.size(); }

 private:
  void RunStep(const ReplayStep& step);

  ReplayScript script_;
  std::function<TForm1*()> form_;
  std::function<void()> leave_;
  class Draws;
  Draws* draws_ = nullptr;  // owned by the form
  std::size_t next_ = 0;
  int ticksLeft_ = 0;  // of the tick line being played
  bool fast_ = false;  // the ticks before the kept game, run at once
};
