// The loop's sleeps in a page, which must hand control back to the browser to sleep (a thread sleep spins
// there).
#include <emscripten.h>

#include "platform/base/FineSleep.h"

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
}  // namespace

void StartFineSleeps() {}

// Returns to the browser's event loop and comes back after the time, at the earliest when its timers allow.
void SleepNs(std::int64_t ns) {
  if (ns > 0) emscripten_sleep(static_cast<unsigned>(ns / kNsPerMs));
}
