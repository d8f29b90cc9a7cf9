// The timer's schedule: deadlines advance by whole intervals, so ticks never drift.
#include "platform/app/TTimer.h"

#include "platform/app/LoopWatcher.h"
#include "platform/app/TickCatchUp.h"

namespace {
// SetEnabled and SetInterval restart the period from the clock, while RunDue moves due_ on from
// its old value and rechecks the timer's state before each tick.
constexpr std::int64_t kNsPerMs = 1'000'000;
}  // namespace

void TTimer::StartPeriod() {
  due_ = clock_.NowNs() + std::int64_t{interval_} * kNsPerMs;
}

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (enabled_) StartPeriod();
}

void TTimer::SetInterval(unsigned value) {
  if (value == interval_) return;
  interval_ = value;
  if (enabled_) StartPeriod();
}

std::optional<std::int64_t> TTimer::NextDueNs() const {
  if (!enabled_ || interval_ == 0 || !OnTimer) return std::nullopt;
  return due_;
}

int TTimer::RunDue(std::int64_t nowNs) {
  int ran = 0;
  while (enabled_ && interval_ != 0 && OnTimer && due_ <= nowNs) {
    if (LoopWatcher* watcher = WatchingLoop(); watcher && !watcher->TickMayRun()) break;
    const std::int64_t period = std::int64_t{interval_} * kNsPerMs;
    const std::int64_t overdue = (nowNs - due_) / period + 1;
    const std::int64_t bound = MostTicksCaughtUp(period);
    // With a 10 ms period, due at 100 and now 175, 8 ticks are overdue; a bound of 3 moves due_ to
    // 150, so 150, 160 and 170 run.
    if (overdue > bound) due_ += (overdue - bound) * period;
    // Moved before the handler runs, so a period the handler restarts is left as it set it.
    due_ += period;
    ++ran;
    OnTimer(this);
    if (LoopWatcher* watcher = WatchingLoop()) watcher->Ticked();
  }
  return ran;
}
