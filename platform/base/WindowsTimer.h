// The loop's sleeps on Windows, kept to the millisecond (platform/base/WindowsTimer.cpp; built only for
// Windows).
#pragma once

#include <cstdint>

// Sets up the fine timer, at start-up before the first sleep; it is given back at exit.
void StartWindowsTimer();
// Sleeps ns nanoseconds, to within about a millisecond.
void WindowsSleepNs(std::int64_t ns);
