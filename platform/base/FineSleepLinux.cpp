// The loop's sleeps on Linux: a thread sleep, without the timer slack Linux adds by default.
#include <sys/prctl.h>

#include <chrono>
#include <thread>

#include "platform/base/FineSleep.h"

void StartFineSleeps() {
  // Linux may let a sleep run 50 us past its end to batch wake-ups; the ticks want their deadlines.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void SleepNs(std::int64_t ns) {
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}
