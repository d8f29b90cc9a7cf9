// A source of monotonic time, so that schedules can be tested with a clock of the test's own.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since an arbitrary fixed moment; never goes backwards.
  virtual std::int64_t NowNs() const = 0;
  // The machine's monotonic clock.
  static Clock& Steady();
};
