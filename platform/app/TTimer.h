// A timer that calls its handler every Interval milliseconds, on a drift-free schedule.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/TObject.h"

class TTimer : public TObject {
 public:
  // How many overdue ticks are still run after a stall; older ones are dropped.
  static constexpr int kMaxCatchUp = 3;

  explicit TTimer(const Clock& clock = Clock::Steady()) : clock_(clock) {}

  // Whether the timer is on (a new one is); it ticks while on with an OnTimer and a nonzero Interval.
  bool Enabled() const { return enabled_; }
  // Enabling a stopped timer starts a period now; setting the value it already has changes nothing.
  void SetEnabled(bool value);
  // Milliseconds between two ticks; 1000 for a new timer.
  unsigned Interval() const { return interval_; }
  // A new value starts a new period now; the value it already has changes nothing. 0 stops the ticks.
  void SetInterval(unsigned value);

  std::function<void(TObject* Sender)> OnTimer;

  // When the next tick is due, in the clock's nanoseconds; none while stopped.
  std::optional<std::int64_t> NextDueNs() const;
  // Runs the ticks due at nowNs, each on its own deadline (at most kMaxCatchUp after a stall), and
  // returns how many ran. The handler may stop the timer or change its interval in between.
  int RunDue(std::int64_t nowNs);

 private:
  void StartPeriod();
  const Clock& clock_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::int64_t due_ = 0;
};
