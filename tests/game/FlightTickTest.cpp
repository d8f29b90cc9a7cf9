// The flight tick from chosen states: movement, limits, pad contact, the verdict it calls, the crash
// animation.
#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

// A game in flight: started with Space, the pad placed by the test.
class FlightTest : public ::testing::Test {
 protected:
  void Start(int padX, int padY) {
    GameState& s = game.state();
    s.PadX = padX;
    s.PadY = padY;
    game.Paint();
    game.Key(VK_SPACE);
    ASSERT_TRUE(game.form().Timer1.Enabled());
  }
  // Puts the ship at a place with a speed, as if it had flown there.
  void Place(int x, int y, std::uint8_t vertDir, double vertSpeed) {
    GameState& s = game.state();
    s.ShipX = x;
    s.ShipY = y;
    s.VertDir = vertDir;
    s.VertSpeed = vertSpeed;
  }
  GameState& s() { return game.state(); }
  const TBitmap& ship() { return *game.state().ShipImage; }
  Game game;
};

TEST_F(FlightTest, FreeFallDropsTriangularNumbersAndEndsOnTheGround) {
  Start(20, 430);  // the contact zone (-30 .. 95) does not cover column 180
  for (int n = 1; n <= 30; ++n) {
    game.Tick();
    ASSERT_EQ(s().ShipY, 30 + n * (n + 1) / 2) << "after tick " << n;
    ASSERT_EQ(s().VertSpeed, 0.25 * n);
  }
  EXPECT_EQ(s().ShipY, 495);
  EXPECT_EQ(s().Outcome, 0);
  game.ClearPicture();
  game.Tick();  // 31st: speed 7.75, down to 500, one step more to 501, back to 500 undrawn
  EXPECT_EQ(s().ShipY, 500);
  EXPECT_EQ(s().Outcome, 1);
  EXPECT_EQ(s().LandingSpeed, 18.0);
  EXPECT_EQ(s().VertSpeed, 0);
  EXPECT_EQ(s().BlastTick, 1);
  EXPECT_TRUE(s().AwaitingStart);
  EXPECT_TRUE(ShowsBitmap(game.picture(), 180, 500, *s().BlastImage1));
  EXPECT_GT(CountPixels(game.picture(), 200, 50, 360, 78, kYellowPixel), 50);  // "The ship was lost."
  EXPECT_TRUE(NonePixels(game.picture(), 200, 80, 500, 108, kYellowPixel));    // no speed for 18.0
  for (int tick = 2; tick <= 33; ++tick) game.Tick();
  EXPECT_TRUE(game.form().Timer1.Enabled());
  game.Tick();  // the 34th of the crash animation, the 64th of the game
  EXPECT_EQ(s().BlastTick, 34);
  EXPECT_FALSE(game.form().Timer1.Enabled());
}

TEST_F(FlightTest, ExplosionFramesComeAtTheirTicksAtThePlaceOfTheLoss) {
  Start(20, 430);
  Place(300, 500, 1, 0.25);
  const std::vector<std::pair<int, TBitmap*>> frames = {{1, s().BlastImage1},  {8, s().BlastImage2},
                                                        {16, s().BlastImage3}, {20, s().BlastImage4},
                                                        {24, s().BlastImage5}, {30, s().BlastImage6}};
  std::size_t next = 0;
  for (int tick = 1; tick <= 34; ++tick) {
    game.ClearPicture();
    game.Tick();
    const bool frameDue = next < frames.size() && frames[next].first == tick;
    if (frameDue) {
      EXPECT_TRUE(ShowsBitmap(game.picture(), s().ShipX, s().ShipY, *frames[next].second)) << tick;
      ++next;
    } else if (tick > 1) {
      EXPECT_TRUE(game.picture() == Framebuffer()) << "tick " << tick << " drew something";
    }
  }
  EXPECT_EQ(next, frames.size());
  EXPECT_EQ(s().ShipX, 300);
}

TEST_F(FlightTest, TopLimitHoldsARisingShipAt26) {
  Start(20, 430);
  Place(180, 26, 3, 0.75);  // three steps: drawn at 25, put back to 26, pass ends
  game.ClearPicture();
  game.Tick();
  EXPECT_EQ(s().VertSpeed, 0.5);
  EXPECT_EQ(s().ShipY, 26);
  EXPECT_EQ(s().VertDir, 3);
  EXPECT_TRUE(ShowsBitmap(game.picture(), 180, 25, ship()));
  game.Tick();  // 0.25 now: one step, to 25, and the tick ends there
  EXPECT_EQ(s().VertSpeed, 0.25);
  EXPECT_EQ(s().ShipY, 25);
  game.ClearPicture();
  game.Tick();  // no gravity above the limit: back to 26 without a drawing
  EXPECT_EQ(s().VertSpeed, 0.25);
  EXPECT_EQ(s().ShipY, 26);
  EXPECT_EQ(s().VertDir, 3);
  EXPECT_TRUE(game.picture() == Framebuffer());
  game.Tick();  // gravity takes the last 0.25: no step, still rising
  EXPECT_EQ(s().VertSpeed, 0);
  EXPECT_EQ(s().VertDir, 3);
  EXPECT_EQ(s().ShipY, 26);
  game.Tick();  // and the next tick turns it to falling
  EXPECT_EQ(s().VertDir, 1);
  EXPECT_EQ(s().VertSpeed, 0.25);
  EXPECT_EQ(s().ShipY, 27);
}

TEST_F(FlightTest, SideLimitsStopTheShipWithoutADrawing) {
  struct Case {
    int x;
    std::uint16_t key;
    int limit;
  };
  for (const Case c : {Case{7, VK_LEFT, 6}, Case{441, VK_RIGHT, 442}}) {
    SCOPED_TRACE(c.limit);
    Game fresh;
    fresh.state().PadX = 200;
    fresh.state().PadY = 509;
    fresh.Key(VK_SPACE);
    fresh.Key(c.key);
    fresh.state().ShipX = c.x;
    fresh.state().ShipY = 25;  // above the top limit at rest: no gravity, no vertical step
    fresh.ClearPicture();
    fresh.Tick();
    EXPECT_EQ(fresh.state().ShipX, c.limit);
    EXPECT_EQ(fresh.state().ShipY, 25);
    EXPECT_TRUE(ShowsBitmap(fresh.picture(), c.limit, 25, *fresh.state().ShipImage));
    fresh.ClearPicture();
    fresh.Tick();
    EXPECT_EQ(fresh.state().ShipX, c.limit);
    EXPECT_TRUE(fresh.picture() == Framebuffer());  // pressed against the limit, drifting, not drawn
    EXPECT_NE(fresh.state().HorzSpeed, 0);
  }
}

TEST_F(FlightTest, PadContactAndZones) {
  struct Case {
    int dx;          // ShipX - PadX
    double speed;    // falling speed when it reaches the pad level
    int outcome;     // 0: missed, falls on; 1 lost; 2 landed
    double landing;  // LandingSpeed when judged
    // Pixels the vertical pass would go on past the pad's level: from 1 on, only the test after each step
    // stops the ship there.
    int overshoot = 0;
  };
  const std::vector<Case> cases = {
      {-50, 1.0, 0, 0},       {75, 1.0, 0, 0},       {-49, 1.0, 1, 18.0},    {74, 1.0, 1, 18.0},
      {-35, 0.25, 1, 18.0},   {45, 0.25, 1, 18.0},   {-34, 3.0, 2, 3.0},     {44, 3.0, 2, 3.0},
      {0, 0.25, 2, 0.25},     {10, 3.25, 1, 3.25},   {10, 7.5, 1, 7.5},      {-35, 7.5, 1, 18.0},
      {-50, 1.0, 0, 0, 2},    {75, 1.0, 0, 0, 2},    {-49, 1.0, 1, 18.0, 2}, {74, 1.0, 1, 18.0, 2},
      {-35, 3.0, 1, 18.0, 6}, {45, 3.0, 1, 18.0, 6}, {-34, 3.0, 2, 3.0, 6},  {44, 3.0, 2, 3.0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " speed " << c.speed << " overshoot " << c.overshoot);
    Game g;
    g.state().PadX = 200;
    g.state().PadY = 470;
    g.Key(VK_SPACE);
    GameState& st = g.state();
    // one tick before the pad level (less the overshoot), at a speed that gravity brings to c.speed
    st.ShipX = 200 + c.dx;
    st.ShipY = 470 - 26 - static_cast<int>(c.speed * 4) + c.overshoot;
    st.VertDir = 1;
    st.VertSpeed = c.speed - 0.25;
    g.Tick();
    EXPECT_EQ(st.Outcome, c.outcome);
    if (c.outcome == 0) {
      EXPECT_EQ(st.ShipY + 26, 470 + c.overshoot);  // it passed the level where a pad would have stopped it
      g.Tick();
      EXPECT_GT(st.ShipY + 26, 470);
      continue;
    }
    EXPECT_EQ(st.LandingSpeed, c.landing);
    EXPECT_EQ(st.ShipY, 444);
    EXPECT_TRUE(st.AwaitingStart);
    if (c.outcome == 2) {
      EXPECT_FALSE(g.form().Timer1.Enabled());
      EXPECT_EQ(st.VertSpeed, c.speed);  // kept
      EXPECT_EQ(st.BlastTick, 0);
      EXPECT_TRUE(ShowsBitmap(g.picture(), st.ShipX, st.ShipY, *st.ShipImage));
    } else {
      EXPECT_TRUE(g.form().Timer1.Enabled());
      EXPECT_EQ(st.VertSpeed, 0);
      EXPECT_EQ(st.BlastTick, 1);
      EXPECT_TRUE(ShowsBitmap(g.picture(), st.ShipX, st.ShipY, *st.BlastImage1));
    }
  }
}

TEST_F(FlightTest, TheVerticalPassStopsExactlyOnThePadLevel) {
  Start(200, 470);
  Place(210, 430, 1, 7.0);
  game.Tick();  // 7.25: 29 steps wanted, the 14th reaches the pad level at 444
  EXPECT_EQ(s().ShipY, 444);
  EXPECT_EQ(s().Outcome, 1);
  EXPECT_EQ(s().LandingSpeed, 7.25);
}

TEST_F(FlightTest, ARisingShipIsJudgedByItsRisingSpeed) {
  Start(200, 470);
  Place(210, 450, 3, 2.25);  // below the pad level, rising through it
  game.Tick();               // gravity: 2.0; 8 steps wanted, the 6th reaches 444
  EXPECT_EQ(s().ShipY, 444);
  EXPECT_EQ(s().Outcome, 2);
  EXPECT_EQ(s().LandingSpeed, 2.0);
  EXPECT_EQ(s().VertDir, 3);
}

TEST_F(FlightTest, EnteringTheContactZoneSidewaysBelowThePadLevelNeverTouchesIt) {
  Start(200, 470);
  game.Key(VK_RIGHT);
  Place(140, 446, 1, 0);  // below the level, left of the zone
  for (int i = 0; i < 20 && s().Outcome == 0; ++i) game.Tick();
  EXPECT_EQ(s().Outcome, 1);
  EXPECT_EQ(s().ShipY, 500);
  EXPECT_EQ(s().LandingSpeed, 18.0);
}

TEST_F(FlightTest, GroundContactAt501EndsOnTheNextTick) {
  Start(20, 430);
  Place(300, 499, 1, 0.25);  // gravity: 0.5, two steps: 500, then 501, drawn there
  game.ClearPicture();
  game.Tick();
  EXPECT_EQ(s().ShipY, 501);
  EXPECT_EQ(s().Outcome, 0);
  EXPECT_TRUE(ShowsBitmap(game.picture(), 300, 501, ship()));
  const double speed = s().VertSpeed;
  game.Tick();  // no gravity below the ground: back to 500, and lost
  EXPECT_EQ(s().ShipY, 500);
  EXPECT_EQ(s().Outcome, 1);
  EXPECT_EQ(speed, 0.5);
}

// The ship drawn at 501 reaches row 526, the ground strip's row 8; the explosion at 500 reaches 525. What
// they leave on the ground strip must be its own black sky: the horizon below stays whole.
TEST_F(FlightTest, ShipLostFrom501LeavesTheHorizonWhole) {
  Start(20, 430);
  const Framebuffer before = game.picture();
  Place(300, 499, 1, 0.25);
  for (int i = 0; i < 40 && game.form().Timer1.Enabled(); ++i) game.Tick();
  ASSERT_EQ(s().Outcome, 1);
  ASSERT_EQ(s().BlastTick, 34);
  EXPECT_TRUE(SameRegion(game.picture(), before, 0, 526, 500, 540)) << "a notch in the horizon";
}

TEST_F(FlightTest, EveryStepDrawsTheShipAndNothingIsErased) {
  Start(20, 430);
  game.Key(VK_LEFT);
  Place(300, 100, 1, 0.75);  // gravity: 1.0 -> 4 steps down; 2 steps left first
  game.ClearPicture();
  game.Tick();
  EXPECT_EQ(s().ShipX, 298);
  EXPECT_EQ(s().ShipY, 104);
  EXPECT_TRUE(ShowsBitmap(game.picture(), 298, 104, ship()));
  // the earlier pictures lie beneath, each covered but for its margin: nothing else was drawn
  EXPECT_EQ(CountPixels(game.picture(), 0, 0, 298, 550, kBlackPixel), 298 * 550);
  EXPECT_TRUE(AtRestingState(game.form().Canvas));
}

TEST_F(FlightTest, ATickAfterALandingDoesNothing) {
  Start(200, 470);
  Place(210, 444 - 4, 1, 0.75);
  game.Tick();
  ASSERT_EQ(s().Outcome, 2);
  const Framebuffer after = game.picture();
  const GameState before = s();
  game.Tick();
  EXPECT_TRUE(game.picture() == after);
  EXPECT_EQ(s().ShipY, before.ShipY);
  EXPECT_EQ(s().BlastTick, 0);
}

}  // namespace
