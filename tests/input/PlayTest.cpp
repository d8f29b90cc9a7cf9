// Whole games played through the keyboard by a small pilot: every rank can be reached, and so can a crash.
#include <gtest/gtest.h>

#include <random>

#include "support/GameFixture.h"

namespace {

// Steers by the keys alone, reading the state before each tick: drifts over the pad's centre, holds a slow
// descent until it is there, then lets gravity bring the ship to the touchdown speed it is asked for.
class Pilot {
 public:
  explicit Pilot(double touchdown) : touchdown_(touchdown) {}

  void BeforeTick(Game& g) {
    const GameState& s = g.state();
    const int target = s.PadX + 5;
    const bool aligned = std::abs(s.ShipX - target) <= 2;
    if (!aligned && s.ShipX < target && s.HorzSpeed > -0.5) g.Key(VK_RIGHT);
    if (!aligned && s.ShipX > target && s.HorzSpeed < 0.5) g.Key(VK_LEFT);
    if (aligned && s.HorzSpeed > 0) g.Key(VK_RIGHT);
    if (aligned && s.HorzSpeed < 0) g.Key(VK_LEFT);
    if (aligned && s.HorzSpeed == 0) approach_ = true;
    // the speed the tick should move at, once gravity has added its 0.25
    const double wanted = approach_ ? touchdown_ : 0.5;
    while (s.VertDir == 1 && s.VertSpeed + 0.25 > wanted && s.VertSpeed > 0.25) g.Key(VK_UP);
  }

 private:
  double touchdown_;
  bool approach_ = false;
};

struct Result {
  int outcome;
  double landingSpeed;
  bool drawnRank;
};

Result Play(double r1, double r2, double touchdown, const char* rank) {
  Game g(ORVEX_ASSETS_DIR, {r1, r2});
  g.Paint();
  g.Key(VK_SPACE);
  Pilot pilot(touchdown);
  for (int tick = 0; tick < 3000 && g.state().Outcome == 0; ++tick) {
    pilot.BeforeTick(g);
    g.Tick();
  }
  return {g.state().Outcome, g.state().LandingSpeed, ShowsText(g.picture(), 200, 50, 18, rank)};
}

TEST(PlayTest, EveryRankAndACrashAreReachedOverManyPads) {
  struct Aim {
    double touchdown;
    int outcome;
    const char* rank;
  };
  const std::vector<Aim> aims = {
      {0.5, 2, "You is grand master."}, {1.0, 2, "You is grand master."}, {1.5, 2, "You is master."},
      {2.0, 2, "You is expert."},       {2.25, 2, "You is advanced."},    {2.5, 2, "You is novice."},
      {3.0, 2, "You is beginner."},     {3.5, 1, "The ship was lost."},
  };
  std::mt19937 seeds(20261218);
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  for (int pad = 0; pad < 12; ++pad) {
    const double r1 = draw(seeds);
    const double r2 = draw(seeds);
    for (const Aim& aim : aims) {
      SCOPED_TRACE(testing::Message() << "pad draws " << r1 << ", " << r2 << ", touchdown " << aim.touchdown);
      const Result result = Play(r1, r2, aim.touchdown, aim.rank);
      EXPECT_EQ(result.outcome, aim.outcome);
      EXPECT_EQ(result.landingSpeed, aim.touchdown);
      EXPECT_TRUE(result.drawnRank) << aim.rank << " is not on the screen";
    }
  }
  // the pads at the field's corners too
  for (const auto& [r1, r2] :
       {std::pair{0.0, 0.0}, {ClockSeededRandom::kLargestDraw, ClockSeededRandom::kLargestDraw}}) {
    const Result result = Play(r1, r2, 1.0, "You is grand master.");
    EXPECT_EQ(result.outcome, 2) << r1;
    EXPECT_TRUE(result.drawnRank) << r1;
  }
}

TEST(PlayTest, WithoutAPilotTheShipIsLost) {
  Game g(ORVEX_ASSETS_DIR, {0.0, 0.0});
  g.Paint();
  g.Key(VK_SPACE);
  int ticks = 0;
  while (g.form().Timer1.Enabled() && ticks < 200) {
    g.Tick();
    ++ticks;
  }
  EXPECT_EQ(g.state().Outcome, 1);
  EXPECT_EQ(ticks, 64);
  EXPECT_TRUE(ShowsText(g.picture(), 200, 50, 18, "The ship was lost."));
  EXPECT_TRUE(ShowsText(g.picture(), 200, 110, 18, "Press Space to begin..."));
}

}  // namespace
