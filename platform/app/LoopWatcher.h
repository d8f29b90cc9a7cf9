// What a watcher beyond the game (the kept games) sees of the main window: the draws, keys, clicks, repaints,
// ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "platform/controls/Input.h"

class LoopWatcher {
 public:
  virtual ~LoopWatcher() = default;
  // Called first when the program starts, before the window system: an exit code to end the program with
  // at once (it has done what it was asked, or cannot), or -1 to go on.
  virtual int Starting() { return -1; }
  // Called for each random draw the form's generator gives, while the handler that asked runs.
  virtual void Drawn(double /*r*/) {}
  // Called after the form handled a key, a mouse press on the picture, a repaint or a timer tick.
  virtual void KeyHandled(std::uint16_t /*key*/) {}
  virtual void ClickHandled(TMouseButton /*button*/, int /*x*/, int /*y*/) {}
  virtual void Repainted() {}
  virtual void Ticked() {}
  // Called by the loop for a key the game has none for (F2), before the game sees it; true when it took it.
  virtual bool KeyBeyondGame(std::uint16_t /*key*/) { return false; }
  // The rows of a panel to show over the field (TextPanel.h), or none; asked at each present.
  virtual const std::vector<std::vector<std::string>>* Panel() { return nullptr; }
  // A replayed game: the generator the form draws with in place of the machine's (asked when the form is
  // built), or none for the machine's.
  virtual std::unique_ptr<RandomSource> ReplacementRandom() { return nullptr; }
  // True while the watcher drives the form itself (a replay): the player's keys and clicks reach only
  // KeyBeyondGame, and the loop leaves the repaints to the watcher, showing the picture again when exposed.
  virtual bool DrivesForm() { return false; }
  // Called by a timer before each tick it would run: false holds the tick back (the timers then set no
  // deadline of the loop).
  virtual bool TickMayRun() { return true; }
  // Called by the loop at each pass, before the due timers; Busy says it has work for the next pass at once.
  virtual void Idle() {}
  virtual bool Busy() { return false; }
  // Called when the message loop ends (Esc, the close button, SIGTERM).
  virtual void LoopEnded() {}
};

// The one watcher, or none (the default: nothing is watched).
void WatchLoop(LoopWatcher* watcher);
LoopWatcher* WatchingLoop();

// A generator that tells the watcher of each draw of the one it wraps.
class WatchedRandom final : public RandomSource {
 public:
  explicit WatchedRandom(std::unique_ptr<RandomSource> inner) : inner_(std::move(inner)) {}
  void Randomize() override { inner_->Randomize(); }
  double Random() override;

 private:
  std::unique_ptr<RandomSource> inner_;
};
