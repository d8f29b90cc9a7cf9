// The machine's monotonic clock.
#include "platform/base/Clock.h"

#include <chrono>

namespace {
// Gives callers one shared clock, built on first use, whose readings are steady_clock times in
// nanoseconds and so can be compared.
class SteadyClock final : public Clock {
 public:
  std::int64_t NowNs() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};
}  // namespace

Clock& Clock::Steady() {
  static SteadyClock clock;
  return clock;
}
