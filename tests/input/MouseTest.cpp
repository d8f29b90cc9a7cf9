// The mouse: the insides of the three status boxes, with any button, in every phase.
#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

// Clicks on and around the three boxes of the status line and compares state and picture before
// and after. A click inside a box must do just what the matching key does, S for sound and 1 or 2
// for the level, whichever button is used, and a click anywhere else must change nothing. Each
// case starts from a fresh painted game, and the last test clicks in mid-flight.
enum class Hit { None, Sound, Level1, Level2 };

TEST(MouseTest, OnlyTheInsidesOfTheBoxesCount) {
  struct Case {
    int x, y;
    Hit hit;
  };
  // The frames themselves do not count: for sound the inside is x 341 to 419 and y 4 to 16, so 340
  // and 420 miss. Level 1 runs from x 440 to 461 and level 2 from 471 to 492, with a gap between
  // them.
  const std::vector<Case> cases = {
      {341, 4, Hit::Sound},  {419, 16, Hit::Sound},  {380, 10, Hit::Sound},  {340, 10, Hit::None},
      {420, 10, Hit::None},  {380, 3, Hit::None},    {380, 17, Hit::None},   {380, 4, Hit::Sound},
      {380, 16, Hit::Sound}, {440, 10, Hit::Level1}, {461, 16, Hit::Level1}, {439, 10, Hit::None},
      {462, 10, Hit::None},  {471, 4, Hit::Level2},  {492, 10, Hit::Level2}, {493, 10, Hit::None},
      {470, 10, Hit::None},  {430, 10, Hit::None},   {466, 10, Hit::None},   {450, 3, Hit::None},
      {480, 17, Hit::None},  {200, 300, Hit::None},  {-5, -5, Hit::None},    {600, 10, Hit::None},
  };
  // From each level, so that a click on either level box changes what it chooses.
  for (const std::uint8_t level : {std::uint8_t{1}, std::uint8_t{2}}) {
    for (const Case& c : cases) {
      for (const TMouseButton button :
           {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle}) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") button "
                                        << static_cast<int>(button) << " from level " << int{level});
        Game g;
        // Set before Paint, so that the level mark on the picture already matches the state.
        g.state().Level = level;
        g.Paint();
        const GameState before = g.state();
        GameState expected = before;
        // A fresh game has sound "Off", so one click is expected to give "On".
        if (c.hit == Hit::Sound) expected.SoundState = "On";
        if (c.hit == Hit::Level1) expected.Level = 1;
        if (c.hit == Hit::Level2) expected.Level = 2;
        const Framebuffer picture = g.picture();
        g.Click(c.x, c.y, button);
        EXPECT_EQ(g.state(), expected);
        // choosing the level already chosen draws the same mark and boxes again: no change to be seen
        EXPECT_EQ(g.picture() == picture, expected == before);
        EXPECT_TRUE(AtRestingState(g.form().Canvas));
      }
    }
  }
}

TEST(MouseTest, ClicksDrawWhatTheKeysDraw) {
  struct Case {
    int x, y;
    std::uint16_t key;
  };
  for (const Case c : {Case{380, 10, 'S'}, Case{450, 10, '1'}, Case{480, 10, '2'}}) {
    Game byKey;
    Game byClick;
    byKey.Paint();
    byClick.Paint();
    byKey.Key(c.key);
    byClick.Click(c.x, c.y);
    // The image fields are left out because each game has its own images.
    EXPECT_EQ(WithoutImages(byClick.state()), WithoutImages(byKey.state())) << c.key;
    EXPECT_TRUE(byClick.picture() == byKey.picture()) << c.key;
  }
}

TEST(MouseTest, ADoubleClickCountsTwice) {
  Game g;
  g.Paint();
  g.Click(380, 10);
  g.Click(380, 10);
  // The sound box toggles, so two clicks cancel out, while a level box sets its level and a second
  // click keeps it.
  EXPECT_EQ(g.state().SoundState, "Off");
  g.Click(480, 10);
  g.Click(480, 10);
  EXPECT_EQ(g.state().Level, 2);
}

TEST(MouseTest, ClicksActInFlightAndChangeTheThrustStepAtOnce) {
  Game g;
  // Moves the pad away from under the ship, which starts at x 180, so the eight ticks cannot end
  // in a landing.
  g.state().PadX = 20;
  g.Paint();
  g.Key(VK_SPACE);
  // Gravity adds 0.25 on each tick, so 8 * 0.25 = 2.0.
  for (int i = 0; i < 8; ++i) g.Tick();  // falling at 2.0
  g.Click(480, 10);
  ASSERT_EQ(g.state().Level, 2);
  g.Key(VK_UP);
  // The step of level 2 is used at once: 2.0 - 0.5 = 1.5, where level 1 would have left 1.75.
  EXPECT_EQ(g.state().VertSpeed, 1.5);
  EXPECT_TRUE(g.form().Timer1.Enabled());
  g.Click(380, 10);
  EXPECT_EQ(g.state().SoundState, "On");
}

}  // namespace
