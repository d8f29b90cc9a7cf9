// The timer's schedule under a clock the test moves: drift-free, restart rules, bounded catch-up.
#include <gtest/gtest.h>

#include "platform/app/TTimer.h"
#include "support/GameFixture.h"

namespace {

// Drives a TTimer with a clock that moves only when the test advances it, so each due time is
// exact. Enabling the timer or giving it a new interval starts a period at the clock's current
// time; RunDue then runs the ticks due by the time it is given and returns how many ran. The timer
// starts disabled here, so that each test chooses when its first period begins.
class TimerTest : public ::testing::Test {
 protected:
  TimerTest() : timer(clock) {
    timer.SetEnabled(false);
    timer.OnTimer = [this](TObject*) { ++ticks; };
  }
  // Lets time pass in steps of `stepNs`, running due ticks after each, as the message loop does.
  void Run(std::int64_t totalNs, std::int64_t stepNs) {
    // The last step may pass the total: 5 s in steps of 1.7 ms takes 2942 steps and ends at 5001.4
    // ms.
    for (std::int64_t t = 0; t < totalNs; t += stepNs) {
      clock.AdvanceNs(stepNs);
      timer.RunDue(clock.NowNs());
    }
  }
  // Declared before the timer, whose constructor takes it; members are built in this order.
  FakeClock clock;
  TTimer timer;
  int ticks = 0;
};

TEST_F(TimerTest, CountsElapsedOverIntervalWithoutDrift) {
  struct Case {
    unsigned interval;
    std::int64_t wakeStepNs;  // how late the loop wakes, at worst
  };
  for (const Case c : {Case{1, 300'000}, Case{1, 1'700'000}, Case{16, 7'000'000}, Case{60, 13'000'000},
                       Case{99, 1'000'000}}) {
    SCOPED_TRACE(testing::Message() << c.interval << " ms, waking every " << c.wakeStepNs << " ns");
    ticks = 0;
    timer.SetEnabled(false);
    timer.SetInterval(c.interval);
    timer.SetEnabled(true);
    const std::int64_t total = 5'000'000'000;
    Run(total, c.wakeStepNs);
    // For 60 ms this is 5000 / 60 = 83 ticks. Counting each period from the late wake-up instead
    // of the due time would fall far behind.
    const std::int64_t expected = total / (std::int64_t{c.interval} * 1'000'000);
    EXPECT_LE(std::llabs(ticks - expected), 1) << ticks << " of " << expected;
  }
}

TEST_F(TimerTest, SettingTheValueItHasChangesNothing) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  clock.AdvanceMs(7);
  // Due 10 ms after enabling. Had the repeated setters restarted the period at 7 ms, nothing would
  // be due 3 ms later.
  const auto due = timer.NextDueNs();
  timer.SetEnabled(true);
  timer.SetInterval(10);
  EXPECT_EQ(timer.NextDueNs(), due);
  clock.AdvanceMs(3);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 1);
}

TEST_F(TimerTest, ANewIntervalStartsANewPeriodAtOnce) {
  timer.SetInterval(60);
  timer.SetEnabled(true);
  clock.AdvanceMs(50);
  // The 20 ms count from here, 50 ms after enabling, so the tick comes at 70 ms and not yet at 69.
  timer.SetInterval(20);
  clock.AdvanceMs(19);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 0);
  clock.AdvanceMs(1);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 1);
}

TEST_F(TimerTest, StoppedTimerNeverTicksAndEnablingStartsAFullPeriod) {
  timer.SetInterval(5);
  clock.AdvanceMs(100);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 0);
  EXPECT_FALSE(timer.NextDueNs());
  timer.SetEnabled(true);
  clock.AdvanceMs(4.9);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 0);
  clock.AdvanceMs(0.1);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 1);
}

TEST_F(TimerTest, AStallRunsOnlyAFewTicksAndKeepsThePhase) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  clock.AdvanceMs(2000);  // a modal box, a suspended machine
  // 200 ticks are overdue; those beyond the limit are dropped, not kept for later calls.
  EXPECT_EQ(timer.RunDue(clock.NowNs()), TTimer::kMaxCatchUp);
  ASSERT_TRUE(timer.NextDueNs());
  EXPECT_EQ((*timer.NextDueNs() - clock.NowNs()), 10'000'000);  // still on the grid of the enabling moment
}

TEST_F(TimerTest, TheHandlerMayStopTheTimerBetweenDueTicks) {
  timer.SetInterval(1);
  timer.SetEnabled(true);
  // Three ticks are due, but the handler stops the timer in the second, so RunDue has to notice
  // this before running the third.
  timer.OnTimer = [this](TObject*) {
    if (++ticks == 2) timer.SetEnabled(false);
  };
  clock.AdvanceMs(3);
  EXPECT_EQ(timer.RunDue(clock.NowNs()), 2);
  EXPECT_FALSE(timer.Enabled());
}

}  // namespace
