// The reset: start position, cleared speeds and outcome, settings kept, and the pad's random place.
#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

// Checks what qor01 puts back and what it leaves alone. Each test builds a Game, whose start-up
// already resets once, then calls qor01 again and reads the state. The pad's place comes from two
// draws, the first for PadX and the second for PadY, so scripted draws give exact places, while
// the real generator is checked only for staying within 0 to just under 1.
TEST(ResetTest, PadPlaceFollowsTheTwoDrawsWithTruncation) {
  struct Case {
    double r1, r2;
    int padX, padY;
  };
  const double justBelowOne = ClockSeededRandom::kLargestDraw;
  // The places fit 20 + trunc(r1 * 390) and 430 + trunc(r2 * 80): 0.5 gives 215 and 470, and
  // 0.99999 gives 389.99, cut to 389, so 409.
  for (const Case c :
       {Case{0.0, 0.0, 20, 430}, Case{justBelowOne, justBelowOne, 409, 509}, Case{0.5, 0.5, 215, 470},
        Case{0.99999, 0.0124, 409, 430}, Case{1.0 / 390, 1.0 / 80, 21, 431}}) {
    Game game;
    game.random->draws = {c.r1, c.r2};
    game.form().qor01();
    EXPECT_EQ(game.state().PadX, c.padX) << c.r1;
    EXPECT_EQ(game.state().PadY, c.padY) << c.r2;
  }
}

TEST(ResetTest, EveryResetReseedsFromTheClock) {
  Game game;
  const int before = game.random->reseeds;
  EXPECT_EQ(before, 1);  // the start-up reset
  game.form().qor01();
  game.form().qor01();
  EXPECT_EQ(game.random->reseeds, before + 2);
}

TEST(ResetTest, RealDrawsStayInsideThePadRanges) {
  ClockSeededRandom random;
  for (int i = 0; i < 20000; ++i) {
    if (i % 100 == 0) random.Randomize();
    const double r = random.Random();
    ASSERT_GE(r, 0.0);
    // A draw of exactly 1.0 would put PadX at 410, one past the largest place in the table above.
    ASSERT_LT(r, 1.0);
  }
}

TEST(ResetTest, PutsTheShipBackWhateverTheLastGameLeftAndKeepsTheSettings) {
  Game game;
  GameState& s = game.state();
  // Values unlike the ones expected after the reset, so a field the reset skipped would show.
  s.Outcome = 1;
  s.VertDir = 3;
  s.HorzDir = 1;
  s.ShipX = 400;
  s.ShipY = 500;
  s.VertSpeed = 7.5;
  s.HorzSpeed = -0.5;
  s.StepSum = 3;
  s.BlastTick = 17;
  s.Score = 1800;
  s.LandingSpeed = 18;
  s.GroundY = 0;
  s.Level = 2;
  s.TickInterval = 35;
  s.SoundState = "On";
  s.AwaitingStart = false;
  s.ScratchText = "35";
  const Framebuffer before = game.picture();
  game.form().qor01();
  EXPECT_EQ(s.Outcome, 0);
  EXPECT_EQ(s.VertDir, 1);
  EXPECT_EQ(s.HorzDir, 2);
  EXPECT_EQ(s.ShipX, 180);
  EXPECT_EQ(s.ShipY, 30);
  EXPECT_EQ(s.VertSpeed, 0);
  EXPECT_EQ(s.HorzSpeed, 0);
  EXPECT_EQ(s.StepSum, 0);
  EXPECT_EQ(s.BlastTick, 0);
  EXPECT_EQ(s.Score, 0);
  EXPECT_EQ(s.LandingSpeed, 0);
  EXPECT_EQ(s.GroundY, 500);
  EXPECT_EQ(s.Level, 2);
  EXPECT_EQ(s.TickInterval, 35);
  EXPECT_EQ(s.SoundState, "On");
  EXPECT_FALSE(s.AwaitingStart);
  EXPECT_EQ(s.ScratchText, "35");
  EXPECT_TRUE(game.picture() == before);  // the reset draws nothing
}

}  // namespace
