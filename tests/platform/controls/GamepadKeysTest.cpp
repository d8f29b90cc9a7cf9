// Which key each pad button gives, and the left stick's pushes as one key press each.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/controls/Gamepad.h"
#include "platform/controls/Input.h"

namespace {

// Checks the two ways a pad gives key presses. KeyOfPadButton is a stateless lookup from a button
// number to a key or none, while StickKeys remembers for each pad and axis which push is under
// way, so that a stream of axis readings gives one key per push. Moved therefore depends on the
// readings before it, and Forget drops what is remembered of a pad.
constexpr int kStickX = 0;
constexpr int kStickY = 1;
constexpr int kRightStickX = 2;
constexpr int kLeftTrigger = 4;

TEST(GamepadKeysTest, EachButtonGivesItsKeyOrNone) {
  struct Case {
    int button;
    const char* name;
    std::optional<std::uint16_t> key;
  };
  // The south button and the d-pad's up both give VK_UP. Letter and digit keys use their character
  // code as key code. A number that is no button, such as -1, must give no key.
  for (const Case c : {
           Case{0, "south (A)", VK_UP},
           Case{1, "east (B)", std::nullopt},
           Case{2, "west (X)", std::nullopt},
           Case{3, "north (Y)", std::nullopt},
           Case{4, "back", std::uint16_t{'S'}},
           Case{5, "guide", std::nullopt},
           Case{6, "start", VK_SPACE},
           Case{7, "left stick press", std::nullopt},
           Case{8, "right stick press", std::nullopt},
           Case{9, "left shoulder", std::uint16_t{'1'}},
           Case{10, "right shoulder", std::uint16_t{'2'}},
           Case{11, "d-pad up", VK_UP},
           Case{12, "d-pad down", std::nullopt},
           Case{13, "d-pad left", VK_LEFT},
           Case{14, "d-pad right", VK_RIGHT},
           Case{15, "misc", std::nullopt},
           Case{-1, "invalid", std::nullopt},
       }) {
    EXPECT_EQ(KeyOfPadButton(c.button), c.key) << c.name;
  }
}

TEST(GamepadKeysTest, TheLeftStickPressesOnceAPushBeyondItsDeadZone) {
  struct Move {
    int axis;
    int value;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    std::vector<std::uint16_t> keys;
  };
  // Negative values are left and up. A push starts strictly beyond kPush, so -kPush gives nothing
  // and -kPush - 1 gives VK_LEFT. It ends once the stick is back at kRelease; kRelease + 1 still
  // belongs to the old push. Between the two limits the state stays as it was, which keeps a
  // trembling stick from repeating its key. Crossing to the other side also ends a push, even
  // without a reading near the middle: down has no key, yet it lets the second up count.
  const std::vector<Case> cases = {
      {"full left", {{kStickX, -32768}}, {VK_LEFT}},
      {"full right", {{kStickX, 32767}}, {VK_RIGHT}},
      {"full up", {{kStickY, -32768}}, {VK_UP}},
      {"down has no key", {{kStickY, 32767}}, {}},
      {"inside the dead zone", {{kStickX, -StickKeys::kPush}, {kStickY, -12000}, {kStickX, 15999}}, {}},
      {"just beyond it", {{kStickX, -StickKeys::kPush - 1}}, {VK_LEFT}},
      {"held: one press",
       {{kStickX, -20000}, {kStickX, -32768}, {kStickX, -17000}, {kStickX, -30000}},
       {VK_LEFT}},
      {"eased back but not to the middle: still the same push",
       {{kStickX, 32767}, {kStickX, StickKeys::kRelease + 1}, {kStickX, 32767}},
       {VK_RIGHT}},
      {"back to the middle, then again: two presses",
       {{kStickX, 32767}, {kStickX, StickKeys::kRelease}, {kStickX, 32767}},
       {VK_RIGHT, VK_RIGHT}},
      {"straight across to the other side", {{kStickX, -32768}, {kStickX, 32767}}, {VK_LEFT, VK_RIGHT}},
      {"up, down, up", {{kStickY, -32768}, {kStickY, 32767}, {kStickY, -32768}}, {VK_UP, VK_UP}},
      {"diagonal: both directions once",
       {{kStickX, -25000}, {kStickY, -25000}, {kStickX, -26000}},
       {VK_LEFT, VK_UP}},
      {"the right stick and the triggers give nothing",
       {{kRightStickX, -32768}, {3, -32768}, {kLeftTrigger, 32767}, {5, 32767}},
       {}},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that no push is carried over from the case before.
    StickKeys stick;
    std::vector<std::uint16_t> keys;
    for (const Move m : c.moves)
      if (const auto key = stick.Moved(7, m.axis, m.value)) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(GamepadKeysTest, EachPadHasItsOwnStickAndAForgottenPadStartsFromTheMiddle) {
  StickKeys stick;
  EXPECT_EQ(stick.Moved(1, kStickX, -32768), VK_LEFT);
  EXPECT_EQ(stick.Moved(2, kStickX, -32768), VK_LEFT);  // another pad: its own push
  EXPECT_EQ(stick.Moved(1, kStickX, -32768), std::nullopt);
  // Pad 1 is still held left, as the reading before showed by giving nothing. Forgetting it makes
  // the same reading a new push, and pad 2 must stay held.
  stick.Forget(1);
  EXPECT_EQ(stick.Moved(1, kStickX, -32768), VK_LEFT);
  EXPECT_EQ(stick.Moved(2, kStickX, -32768), std::nullopt);
}

}  // namespace
