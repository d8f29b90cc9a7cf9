// The loop's sleeps on a Unix other than Linux: a thread sleep, exact to well under a millisecond as it is.
#include <chrono>
#include <thread>

#include "platform/base/FineSleep.h"

void StartFineSleeps() {}

void SleepNs(std::int64_t ns) {
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}
