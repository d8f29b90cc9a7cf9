// The loop's sleeps on Windows: the fine timer of WindowsTimer.cpp.
#include "platform/base/FineSleep.h"
#include "platform/base/WindowsTimer.h"

void StartFineSleeps() {
  StartWindowsTimer();
}

void SleepNs(std::int64_t ns) {
  if (ns > 0) WindowsSleepNs(ns);
}
