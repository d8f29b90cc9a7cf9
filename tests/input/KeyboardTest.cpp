// The keyboard, phase by phase: which keys act, what they change and what they draw.
#include <gtest/gtest.h>

#include <functional>

#include "support/GameFixture.h"

namespace {

// Drives the game by key presses in four phases and compares the whole state and picture before
// and after each one. Enter brings a fresh game to a phase through real painting, keys and ticks,
// setting only the few fields that make the outcome certain. One large test runs every listed key
// in every phase and checks that nothing else changes, while the later tests pin down the exact
// numbers for thrust, drift and game speed. Space gets its own tests because it changes the phase
// itself.
enum class Phase { Title, Flight, Crash, Landed };

const char* Name(Phase p) {
  switch (p) {
    case Phase::Title:
      return "title screen";
    case Phase::Flight:
      return "flight";
    case Phase::Crash:
      return "crash animation";
    case Phase::Landed:
      return "result screen";
  }
  // The switch has no default, so a compiler that checks enum switches can point out a phase added
  // without a name.
  return "";
}

// Brings a fresh game into the phase, the pad at (200, 470).
void Enter(Game& g, Phase phase) {
  GameState& s = g.state();
  // The pad is moved before the first Paint, so the picture and the state agree on where it is.
  s.PadX = 200;
  s.PadY = 470;
  g.Paint();
  if (phase == Phase::Title) return;
  g.Key(VK_SPACE);
  for (int i = 0; i < 5; ++i) g.Tick();
  if (phase == Phase::Flight) return;
  if (phase == Phase::Crash) {
    // One pixel above GroundY, which a fresh game has at 500, so the fall is soon decided. The
    // loop stops on the deciding tick, and two more ticks bring BlastTick to 3, the value
    // SpaceDuringTheCrashAnimationEndsItAtOnce relies on.
    s.ShipY = 499;
    while (s.Outcome == 0) g.Tick();
    g.Tick();
    g.Tick();
    return;
  }
  // Over the pad, which starts at x 200. The ship is 26 high, so its underside is at 440 + 26 =
  // 466, just above the pad at 470. Gravity adds 0.25 to the 0.75, so this one tick lands it at
  // 1.0, well inside the 3.0 limit.
  s.ShipX = 210;
  s.ShipY = 440;
  s.VertDir = 1;
  s.VertSpeed = 0.75;
  g.Tick();
}

// The steering keys change only the speed and direction of one axis, and only while the game is undecided;
// the values they give are those of the thrust and drift tables below.
enum class Steers { Nothing, Vertically, Sideways };

// One row per key. The change is applied to a copy of the state taken before the press, which then
// becomes the expected state.
struct KeyCase {
  const char* name;
  std::uint16_t key;
  // What the key changes in the state, by phase; nullptr for nothing.
  std::function<void(GameState&, Phase)> change;
  Steers steers = Steers::Nothing;
  // Whether the key draws when it changes something (a key that changes nothing never draws).
  bool draws = true;
};

TEST(KeyboardTest, EveryKeyInEveryPhase) {
  const std::vector<KeyCase> cases = {
      {"Esc", VK_ESCAPE, nullptr},
      {"Page Up", VK_PRIOR,
       [](GameState& s, Phase) {
         // Reads the copied state, so a change is expected only while the game waits for Space.
         // From 60 the interval becomes 61 and ScratchText "61"; in flight both stay.
         if (s.AwaitingStart) {
           s.TickInterval += 1;
           s.ScratchText = std::to_string(s.TickInterval);
         }
       }},
      {"Page Down", VK_NEXT,
       [](GameState& s, Phase) {
         if (s.AwaitingStart) {
           s.TickInterval -= 1;
           s.ScratchText = std::to_string(s.TickInterval);
         }
       }},
      {"S", 'S', [](GameState& s, Phase) { s.SoundState = s.SoundState == "Off" ? "On" : "Off"; }},
      {"1", '1', [](GameState& s, Phase) { s.Level = 1; }},
      {"2", '2', [](GameState& s, Phase) { s.Level = 2; }},
      {"Up", VK_UP, nullptr, Steers::Vertically},
      {"Left", VK_LEFT, nullptr, Steers::Sideways, false},
      {"Right", VK_RIGHT, nullptr, Steers::Sideways, false},
      {"A (unlisted)", 'A', nullptr},
      {"Down (unlisted)", VK_DOWN, nullptr},
      {"keypad 1 (unlisted)", VK_NUMPAD0 + 1, nullptr},
  };
  // Shift and Ctrl held change nothing.
  for (const TShiftState shift : {TShiftState{0}, ssShift, ssCtrl}) {
    for (const Phase phase : {Phase::Title, Phase::Flight, Phase::Crash, Phase::Landed}) {
      for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " on the " << Name(phase) << ", shift state " << int{shift});
        Game g;
        Enter(g, phase);
        const GameState before = g.state();
        // A separate copy for the row to change, so that before stays as it was for the
        // comparisons further down.
        GameState expected = before;
        if (c.change) c.change(expected, phase);
        const Framebuffer picture = g.picture();
        const bool timerBefore = g.form().Timer1.Enabled();
        g.Key(c.key, shift);
        const GameState& after = g.state();
        // Once Outcome is set, in the crash animation and on the result screen, the steering keys
        // are expected to do nothing, just like an unlisted key.
        const bool steering = c.steers != Steers::Nothing && before.Outcome == 0;
        if (steering && c.steers == Steers::Vertically) {
          // Taking the two steered fields from the result lets the whole-state comparison check
          // that no other field changed.
          expected.VertDir = after.VertDir;
          expected.VertSpeed = after.VertSpeed;
        }
        if (steering && c.steers == Steers::Sideways) {
          expected.HorzDir = after.HorzDir;
          expected.HorzSpeed = after.HorzSpeed;
        }
        EXPECT_EQ(after, expected);
        if (steering) {
          // Needed because the steered fields were copied from the result: without it a dead
          // steering key would pass.
          EXPECT_NE(after, before) << "the steering key changed nothing";
        }
        EXPECT_EQ(g.endRequests, c.key == VK_ESCAPE ? 1 : 0);
        EXPECT_EQ(g.form().Timer1.Enabled(), timerBefore);
        // The timer's interval must follow TickInterval in every phase, also right after Page Up
        // or Page Down.
        EXPECT_EQ(g.form().Timer1.Interval(), static_cast<unsigned>(g.state().TickInterval));
        // Covers a digit key for the level already chosen too: the state stays equal, so the
        // picture must as well. Left and Right change the state but draw nothing; the ship moves
        // on the next tick.
        if (expected == before || !c.draws) {
          EXPECT_TRUE(g.picture() == picture) << "the key drew something";
        } else {
          EXPECT_FALSE(g.picture() == picture) << "the key drew nothing";
        }
        EXPECT_TRUE(AtRestingState(g.form().Canvas));
      }
    }
  }
}

TEST(KeyboardTest, SpaceStartsOnlyWhileAwaitingStart) {
  for (const Phase phase : {Phase::Title, Phase::Flight, Phase::Crash, Phase::Landed}) {
    SCOPED_TRACE(Name(phase));
    Game g;
    Enter(g, phase);
    const GameState before = g.state();
    g.Key(VK_SPACE);
    if (phase == Phase::Flight) {
      // In flight Space must not restart anything, so the whole state is compared and the checks
      // for a new game are skipped.
      EXPECT_EQ(g.state(), before);
      continue;
    }
    EXPECT_FALSE(g.state().AwaitingStart);
    EXPECT_TRUE(g.form().Timer1.Enabled());
    EXPECT_EQ(g.state().Outcome, 0);
    EXPECT_TRUE(AtRestingState(g.form().Canvas));
    const GameState started = g.state();
    g.Key(VK_SPACE);  // a second Space does nothing
    // After the first Space the game is in flight, whatever phase it came from.
    EXPECT_EQ(g.state(), started);
  }
}

TEST(KeyboardTest, FirstStartErasesTheTitleAndKeepsWhatTheSteeringKeysSet) {
  Game g;
  Enter(g, Phase::Title);
  // From the start values, level 1 and falling at 0, one press turns the ship upward at 1.75, as
  // in the thrust table.
  g.Key(VK_UP);
  g.Key(VK_LEFT);
  const TBitmap& thrust = *g.state().ThrustImage;
  EXPECT_TRUE(ShowsBitmap(g.picture(), 180, 30, thrust));
  // Counted before Space, because a reset reseeds. An unchanged count shows that the first start
  // skips the reset, which would have cleared the steering set above.
  const int reseeds = g.random->reseeds;
  g.Key(VK_SPACE);
  const GameState& s = g.state();
  EXPECT_EQ(s.VertDir, 3);
  EXPECT_EQ(s.VertSpeed, 1.75);
  EXPECT_EQ(s.HorzSpeed, 0.5);
  EXPECT_EQ(s.HorzDir, 3);
  EXPECT_EQ(g.random->reseeds, reseeds);  // no second reset
  const Framebuffer& fb = g.picture();
  EXPECT_TRUE(NonePixels(fb, 0, 80, 500, 138, kYellowPixel));  // both title lines
  // the title picture's area, and with it the speed indicator inside it, is black
  EXPECT_EQ(CountPixels(fb, 80, 170, 450, 420, kBlackPixel), 370 * 250);
  EXPECT_TRUE(ShowsBitmap(fb, 200, 470, *s.PadImage));  // on the black field the pad shows exactly
  EXPECT_TRUE(ShowsBitmap(fb, 180, 30, thrust));        // above the erased lines, left as it was
  g.Tick();
  // A drift of 0.5 moves the ship 0.5 * 4 = 2 pixels to the left, from 180 to 178.
  EXPECT_EQ(s.ShipX, 178);
}

TEST(KeyboardTest, NewGameClearsTheFieldAndShowsTheWreckAtTheOldPlace) {
  for (const Phase phase : {Phase::Crash, Phase::Landed}) {
    SCOPED_TRACE(Name(phase));
    Game g;
    Enter(g, phase);
    // Read before Space, since the reset puts the ship back at (180, 30) while the wreck is drawn
    // at the old place.
    const int oldX = g.state().ShipX;
    const int oldY = g.state().ShipY;
    // Two zero draws put the new pad at (20, 430), a known place for the pixel check below.
    g.random->draws = {0.0, 0.0};
    g.Key(VK_SPACE);
    const GameState& s = g.state();
    EXPECT_EQ(s.PadX, 20);
    EXPECT_EQ(s.PadY, 430);
    EXPECT_EQ(s.ShipX, 180);
    EXPECT_EQ(s.ShipY, 30);
    EXPECT_EQ(s.BlastTick, 0);
    const Framebuffer& fb = g.picture();
    EXPECT_TRUE(ShowsBitmap(fb, 0, 518, *s.GroundImage));
    // A wreck that reaches below row 518 is partly covered by the ground strip, so its whole
    // picture can be compared only when it ends above.
    if (oldY + 26 <= 518) {
      EXPECT_TRUE(ShowsBitmap(fb, oldX, oldY, *s.BlastImage6));
    }
    // Row 540 is one of the frame lines and has to be yellow over its full width of 500.
    EXPECT_EQ(CountPixels(fb, 0, 540, 500, 541, kYellowPixel), 500);
    // the field between the frame lines: only the wreck, the ground strip and the pad remain
    for (int y = 21; y < 518; ++y) {
      for (int x = 0; x < 500; ++x) {
        const bool wreck =
            x >= oldX && x < oldX + s.BlastImage6->Width() && y >= oldY && y < oldY + s.BlastImage6->Height();
        const bool pad =
            x >= 20 && x < 20 + s.PadImage->Width() && y >= 430 && y < 430 + s.PadImage->Height();
        if (!wreck && !pad) {
          // ASSERT ends the test at the first wrong pixel instead of reporting thousands of them.
          ASSERT_EQ(fb.At(x, y), kBlackPixel) << x << "," << y;
        }
      }
    }
    EXPECT_TRUE(NonePixels(fb, 300, 290, 500, 340, kYellowPixel));  // the speed indicator is gone too
  }
}

TEST(KeyboardTest, SpaceDuringTheCrashAnimationEndsItAtOnce) {
  Game g;
  Enter(g, Phase::Crash);
  ASSERT_EQ(g.state().BlastTick, 3);
  g.Key(VK_SPACE);
  EXPECT_TRUE(g.form().Timer1.Enabled());
  for (int i = 0; i < 40; ++i) {
    g.Tick();
    // The new ship falls too, and after its own end BlastTick may count again, so the check stops
    // there.
    if (g.state().Outcome != 0) break;  // the new game's own end
    ASSERT_EQ(g.state().BlastTick, 0) << "the old game's animation went on at tick " << i;
  }
}

TEST(KeyboardTest, ThrustByLevelAndDirection) {
  struct Case {
    std::uint8_t level, dirBefore;
    double speedBefore;
    std::uint8_t dirAfter;
    double speedAfter;
  };
  // VertDir 1 is falling and 3 is rising. A press takes one step off a fall, 0.25 at level 1 and
  // 0.5 at level 2, so 0.75 at level 2 leaves 0.25. When the fall is no faster than one step, the
  // ship turns upward at a fixed speed, 1.75 or 2.0: at level 2 both 0.5 and 0.0 give 2.0. When
  // already rising, the step is added, so 4.0 at level 1 becomes 4.25.
  const std::vector<Case> cases = {
      {1, 1, 2.0, 1, 1.75}, {1, 1, 0.5, 1, 0.25}, {1, 1, 0.25, 3, 1.75}, {1, 1, 0.0, 3, 1.75},
      {1, 3, 0.0, 3, 0.25}, {1, 3, 4.0, 3, 4.25}, {2, 1, 2.0, 1, 1.5},   {2, 1, 0.75, 1, 0.25},
      {2, 1, 0.5, 3, 2.0},  {2, 1, 0.25, 3, 2.0}, {2, 1, 0.0, 3, 2.0},   {2, 3, 0.0, 3, 0.5},
      {2, 3, 1.5, 3, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int{c.level} << " dir " << int{c.dirBefore} << " speed "
                                    << c.speedBefore);
    Game g;
    Enter(g, Phase::Flight);
    GameState& s = g.state();
    s.Level = c.level;
    s.VertDir = c.dirBefore;
    s.VertSpeed = c.speedBefore;
    g.Key(VK_UP);
    EXPECT_EQ(s.VertDir, c.dirAfter);
    EXPECT_EQ(s.VertSpeed, c.speedAfter);
    // No tick has run since the key, so the thrust picture must come from the key press itself.
    EXPECT_TRUE(ShowsBitmap(g.picture(), s.ShipX, s.ShipY, *s.ThrustImage));
  }
  Game g;  // level 2, falling at 1.0: two presses turn it upward
  Enter(g, Phase::Flight);
  g.state().Level = 2;
  g.state().VertDir = 1;
  g.state().VertSpeed = 1.0;
  g.Key(VK_UP);
  EXPECT_EQ(g.state().VertSpeed, 0.5);
  g.Key(VK_UP);
  EXPECT_EQ(g.state().VertDir, 3);
  EXPECT_EQ(g.state().VertSpeed, 2.0);
}

TEST(KeyboardTest, DriftHasThreeStates) {
  struct Case {
    std::vector<std::uint16_t> keys;
    double speed;
    std::uint8_t dir;
  };
  // HorzSpeed takes only the values 0.5, 0 and -0.5, positive to the left, and each key moves it
  // one place and stops at the end. HorzDir follows the last key, 3 for Left and 1 for Right, even
  // at speed 0: Left then Right gives 0 with direction 1.
  const std::vector<Case> cases = {
      {{VK_LEFT}, 0.5, 3},
      {{VK_LEFT, VK_LEFT}, 0.5, 3},
      {{VK_LEFT, VK_RIGHT}, 0, 1},
      {{VK_LEFT, VK_RIGHT, VK_RIGHT}, -0.5, 1},
      {{VK_RIGHT}, -0.5, 1},
      {{VK_RIGHT, VK_LEFT}, 0, 3},
      {{VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT}, 0.5, 3},
  };
  for (const Case& c : cases) {
    Game g;
    Enter(g, Phase::Flight);
    for (auto k : c.keys) g.Key(k);
    EXPECT_EQ(g.state().HorzSpeed, c.speed) << c.keys.size();
    EXPECT_EQ(g.state().HorzDir, c.dir) << c.keys.size();
    const int x = g.state().ShipX;
    g.Tick();
    // Four pixels per unit of speed: 0.5 moves the ship 2 to the left and -0.5 moves it 2 to the
    // right.
    EXPECT_EQ(g.state().ShipX, x - static_cast<int>(c.speed * 4)) << "drift of " << c.speed;
  }
}

TEST(KeyboardTest, GameSpeedIsClampedAndTheIndicatorRedrawn) {
  struct Case {
    int from;
    std::uint16_t key;
    int to;
  };
  // The interval stays within 1 and 99. Going from 10 to 9 also checks that the old second digit
  // is erased.
  for (const Case c : {Case{99, VK_PRIOR, 99}, Case{1, VK_NEXT, 1}, Case{10, VK_NEXT, 9},
                       Case{9, VK_PRIOR, 10}, Case{60, VK_PRIOR, 61}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Game g;
    Enter(g, Phase::Title);
    g.state().TickInterval = c.from;
    // Puts the number set by hand on the picture, so that a key which failed to erase it would be
    // caught.
    g.form().DrawSpeedIndicator();
    g.form().Timer1.SetInterval(static_cast<unsigned>(c.from));
    g.form().Timer1.SetEnabled(true);  // a running timer shows whether it was restarted
    // Without this half millisecond a restarted timer would be due at the same moment as before,
    // and the restart could not be seen.
    g.clock.AdvanceMs(0.5);
    const auto due = g.form().Timer1.NextDueNs();
    g.Key(c.key);
    EXPECT_EQ(g.state().TickInterval, c.to);
    EXPECT_EQ(g.form().Timer1.Interval(), static_cast<unsigned>(c.to));
    if (c.from == c.to) {
      // A key stopped by the limit must leave the running timer alone, or holding it down would
      // keep putting off the next tick.
      EXPECT_EQ(g.form().Timer1.NextDueNs(), due);
    }
    // A game painted once with the final interval shows how the indicator should look with no
    // older number beneath it.
    Game fresh;
    fresh.state().TickInterval = c.to;
    fresh.Paint();
    EXPECT_TRUE(SameRegion(g.picture(), fresh.picture(), 300, 290, 500, 345));  // the speed indicator
    EXPECT_TRUE(AtRestingState(g.form().Canvas));
  }
}

TEST(KeyboardTest, SoundToggleRedrawsOnlyTheStatusLineBand) {
  Game g;
  Enter(g, Phase::Title);
  const Framebuffer before = g.picture();
  g.Key('S');
  EXPECT_EQ(g.state().SoundState, "On");
  // Rows 18 to 549 must stay as they were, so only the band above them may change.
  for (int y = 18; y < 550; ++y)
    for (int x = 0; x < 500; ++x) ASSERT_EQ(g.picture().At(x, y), before.At(x, y)) << x << "," << y;
  g.Key('S');
  EXPECT_EQ(g.state().SoundState, "Off");
  // Toggling back must restore every pixel, which shows that the longer "Off" and the shorter "On"
  // leave nothing of each other behind.
  EXPECT_TRUE(g.picture() == before);
}

}  // namespace
