// One fullscreen change at a time: presses while the window manager has not answered only change what is
// wanted, and the window follows once the change on its way has arrived or has waited too long.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/FullscreenSwitch.h"

namespace {

using Change = FullscreenSwitch::Change;
using Step = FullscreenSwitch::Step;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kAnswer = FullscreenSwitch::kAnswerNs;

// One thing done to the switch, and what it must answer.
struct Action {
  enum Kind { Toggle, Look, Refuse } kind;
  std::int64_t now = 0;
  bool arrived = false;  // for Look
  Step expected{};       // for Toggle, only expected.start counts
};
Action Press(std::int64_t now, Change starts) { return {Action::Toggle, now, false, {false, starts}}; }
Action Arrives(std::int64_t now, Change starts) { return {Action::Look, now, true, {true, starts}}; }
Action NotYet(std::int64_t now) { return {Action::Look, now, false, {}}; }
Action GivesUp(std::int64_t now, Change starts) { return {Action::Look, now, false, {true, starts}}; }

std::string Name(Change c) {
  return c == Change::Enter ? "Enter" : c == Change::Leave ? "Leave" : "None";
}

void Play(const std::string& what, const std::vector<Action>& actions, bool fullscreenAtEnd) {
  FullscreenSwitch fullscreen;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const Action& a = actions[i];
    const std::string where = what + ", action " + std::to_string(i);
    switch (a.kind) {
      case Action::Toggle: {
        const Change started = fullscreen.Toggle(a.now);
        EXPECT_EQ(Name(started), Name(a.expected.start)) << where;
        break;
      }
      case Action::Look: {
        const Step step = fullscreen.Look(a.arrived, a.now);
        EXPECT_EQ(step.settled, a.expected.settled) << where;
        EXPECT_EQ(Name(step.start), Name(a.expected.start)) << where;
        break;
      }
      case Action::Refuse:
        fullscreen.Refused();
        break;
    }
  }
  EXPECT_EQ(fullscreen.Fullscreen(), fullscreenAtEnd) << what;
  EXPECT_EQ(fullscreen.Wanted(), fullscreenAtEnd) << what << ": what is wanted is where it came to rest";
  EXPECT_FALSE(fullscreen.Deadline().has_value()) << what << ": nothing is left on its way";
}

TEST(FullscreenSwitchTest, ChangesStartOneAtATimeAndFollowWhatThePressesWant) {
  struct Case {
    std::string what;
    std::vector<Action> actions;
    bool fullscreenAtEnd;
  };
  const std::vector<Case> cases = {
      {"a press, its answer, a press, its answer",
       {Press(0, Change::Enter), NotYet(2 * kMs), Arrives(5 * kMs, Change::None), Press(9 * kMs, Change::Leave),
        Arrives(12 * kMs, Change::None)},
       false},
      {"a second press before the answer: the window comes back once it has arrived",
       {Press(0, Change::Enter), Press(3 * kMs, Change::None), Arrives(20 * kMs, Change::Leave),
        Arrives(40 * kMs, Change::None)},
       false},
      {"three presses before the answer: the window stays on the whole screen",
       {Press(0, Change::Enter), Press(3 * kMs, Change::None), Press(6 * kMs, Change::None),
        Arrives(20 * kMs, Change::None)},
       true},
      {"101 presses 3 ms apart, answered after every 7th: each answer starts the change the count wants",
       [] {
         std::vector<Action> a{Press(0, Change::Enter)};
         for (int i = 1; i <= 100; ++i) {
           a.push_back(Press(i * 3 * kMs, Change::None));
           // After i presses more the count wants the whole screen when i is even, and the answer to the
           // change before (the other way each time) starts it.
           if (i % 7 == 0) a.push_back(Arrives(i * 3 * kMs + kMs, (i / 7) % 2 ? Change::Leave : Change::Enter));
         }
         a.push_back(Arrives(400 * kMs, Change::None));
         return a;
       }(),
       true},
      {"leaving, then three presses on its way: back to the whole screen once the window has left it",
       {Press(0, Change::Enter), Arrives(5 * kMs, Change::None), Press(6 * kMs, Change::Leave),
        Press(7 * kMs, Change::None), Press(8 * kMs, Change::None), Press(9 * kMs, Change::None),
        Arrives(30 * kMs, Change::Enter), NotYet(31 * kMs), Arrives(50 * kMs, Change::None)},
       true},
  };
  for (const Case& c : cases) Play(c.what, c.actions, c.fullscreenAtEnd);
}

TEST(FullscreenSwitchTest, AChangeNeverAnsweredIsGivenUpAtItsDeadlineAndTheNextOneStarts) {
  Play("no window manager answers",
      {Press(7 * kMs, Change::Enter), Press(8 * kMs, Change::None), NotYet(7 * kMs + kAnswer - 1),
       GivesUp(7 * kMs + kAnswer, Change::Leave), NotYet(7 * kMs + 2 * kAnswer - 1),
       GivesUp(7 * kMs + 2 * kAnswer, Change::None)},
      false);

  FullscreenSwitch fullscreen;
  EXPECT_FALSE(fullscreen.Deadline().has_value());
  EXPECT_EQ(fullscreen.Look(true, 0), Step{}) << "a look with nothing on its way does nothing";
  fullscreen.Toggle(5 * kMs);
  EXPECT_EQ(fullscreen.Deadline(), 5 * kMs + kAnswer);
  fullscreen.Toggle(6 * kMs);
  EXPECT_EQ(fullscreen.Deadline(), 5 * kMs + kAnswer) << "a press on the way does not move the deadline";
  fullscreen.Look(true, 9 * kMs);
  EXPECT_EQ(fullscreen.Deadline(), 9 * kMs + kAnswer) << "the next change waits from its own start";
}

// A window manager on a busy machine answers late: a change answered within a second is waited for, and
// only one that comes to nothing for a whole second is given up. Times in milliseconds, not in the switch's
// own constant, so that a deadline shorter than a second shows.
TEST(FullscreenSwitchTest, AnAnswerWithinASecondIsWaitedForAndNoneIsGivenUpAfterOne) {
  Play("a window manager answering after 900 ms",
      {Press(0, Change::Enter), Press(100 * kMs, Change::None), NotYet(500 * kMs), NotYet(899 * kMs),
       Arrives(900 * kMs, Change::Leave), NotYet(1800 * kMs), Arrives(1850 * kMs, Change::None)},
      false);
  Play("a window manager that never answers",
      {Press(0, Change::Enter), NotYet(250 * kMs), NotYet(999 * kMs), GivesUp(1000 * kMs, Change::None)}, true);
}

TEST(FullscreenSwitchTest, AChangeThatCouldNotBeAskedForLeavesTheWindowAsItWas) {
  Play("entering refused", {Press(0, Change::Enter), {Action::Refuse}, Press(5 * kMs, Change::Enter),
                           Arrives(9 * kMs, Change::None)},
      true);
  Play("leaving refused",
      {Press(0, Change::Enter), Arrives(4 * kMs, Change::None), Press(5 * kMs, Change::Leave), {Action::Refuse}},
      true);
}

}  // namespace
