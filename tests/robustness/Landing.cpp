// Drives a game to a chosen verdict through its own handlers, recording what it reports.
#include "robustness/Landing.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

#include "platform/base/Exceptions.h"

std::vector<ReportedError> TouchDownAgain(Game& game, double touchdown) {
  std::vector<ReportedError> reported;
  game.form().ReportError = [&reported](const std::exception& e) {
    // Text and type name are copied into strings here, so the record outlives the exception; the
    // cast also accepts types derived from EMCIDeviceError.
    reported.push_back({e.what(), typeid(e).name(), dynamic_cast<const EMCIDeviceError*>(&e) != nullptr});
  };
  GameState& s = game.state();
  // These checks don't stop the function, so the tick below runs even when one fails.
  EXPECT_FALSE(s.AwaitingStart);
  EXPECT_EQ(s.SoundState, "On");
  s.ShipX = s.PadX;
  s.ShipY = s.PadY - 27;
  s.VertDir = 1;
  s.VertSpeed = touchdown;
  game.Tick();
  // The handler refers to the local vector, so it must not stay installed after the return.
  game.form().ReportError = nullptr;
  return reported;
}

std::vector<ReportedError> TouchDownWithSound(Game& game, double touchdown) {
  game.Paint();
  game.Key('S');
  game.Key(VK_SPACE);
  return TouchDownAgain(game, touchdown);
}

std::vector<ReportedError> TouchDownInTurn(Game& game, const Cue& cue, bool& first) {
  // The exchange reads the flag and clears it in one step, so S, which would switch the sound off
  // again, is pressed once per run.
  return std::exchange(first, false) ? TouchDownWithSound(game, cue.touchdown)
                                     : TouchDownAgain(game, cue.touchdown);
}

void ExpectResultScreen(Game& game, const Cue& cue) {
  const GameState& s = game.state();
  EXPECT_EQ(s.Outcome, cue.outcome);
  // The tick adds 0.25 before judging: 3.5 lands at 3.75. Quarters are exact in binary, so plain
  // equality holds.
  EXPECT_EQ(s.LandingSpeed, cue.touchdown + 0.25);
  EXPECT_TRUE(s.AwaitingStart);
  EXPECT_TRUE(ShowsText(game.picture(), 200, 50, 18, cue.rank)) << cue.rank;
  EXPECT_TRUE(ShowsText(game.picture(), 200, 110, 18, "Press Space to begin..."));
  EXPECT_TRUE(AtRestingState(game.form().Canvas));
}

void ExpectNextGameStarts(Game& game) {
  game.Key(VK_SPACE);
  EXPECT_EQ(game.state().Outcome, 0);
  EXPECT_FALSE(game.state().AwaitingStart);
  EXPECT_TRUE(game.form().Timer1.Enabled());
}
