// The loop's sleeps, kept as close to their end as the system allows (platform-internal).
#pragma once

#include <cstdint>

// Called once at start-up, with the video up, before the first sleep: asks the system for sleeps that end on
// time where it needs asking (Linux's timer slack, Windows's fine timer). The build picks its file:
// FineSleepLinux.cpp, FineSleepUnix.cpp (other Unix), FineSleepWindows.cpp or FineSleepBrowser.cpp.
void StartFineSleeps();

// Sleeps ns nanoseconds (nothing when ns <= 0).
void SleepNs(std::int64_t ns);
