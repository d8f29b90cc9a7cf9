// Sleeps to the millisecond on Windows, whose ordinary timer has a grain of 15.6 ms.
#include "platform/base/WindowsTimer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
// Windows's ordinary timer has a grain of 15.6 ms: sleeps use a high-resolution waitable timer where the
// system has one (Windows 10 1803 on), else the system timer is set to 1 ms while the game runs and given
// back at exit.
class FineSleeper {
 public:
  static FineSleeper& Get() {
    static FineSleeper sleeper;
    return sleeper;
  }
  void Sleep(std::int64_t ns) {
    if (timer_) {
      LARGE_INTEGER due;
      due.QuadPart = -std::max<std::int64_t>(1, ns / 100);  // relative, in 100 ns units
      if (SetWaitableTimerEx(timer_, &due, 0, nullptr, nullptr, nullptr, 0)) {
        WaitForSingleObject(timer_, INFINITE);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
  FineSleeper(const FineSleeper&) = delete;
  FineSleeper& operator=(const FineSleeper&) = delete;

 private:
  FineSleeper()
      : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS)) {
    if (!timer_) periodSet_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  ~FineSleeper() {
    if (timer_) CloseHandle(timer_);
    if (periodSet_) timeEndPeriod(1);
  }
  HANDLE timer_;
  bool periodSet_ = false;
};

}  // namespace

void StartWindowsTimer() {
  FineSleeper::Get();
}

void WindowsSleepNs(std::int64_t ns) {
  FineSleeper::Get().Sleep(ns);
}
