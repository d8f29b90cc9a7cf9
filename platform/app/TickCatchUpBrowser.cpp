// In a page every tick due within a while of a wake runs: a browser wakes a page only every few milliseconds,
// later under load.
#include <algorithm>

#include "platform/app/TTimer.h"
#include "platform/app/TickCatchUp.h"

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
// Ticks due within this much time of a wake run, so that the page keeps the schedule at 1 ms; a longer gap
// (a tab in the background) is a stall.
constexpr std::int64_t kPageCatchUpNs = 250 * kNsPerMs;
}  // namespace

std::int64_t MostTicksCaughtUp(std::int64_t periodNs) {
  return std::max<std::int64_t>(TTimer::kMaxCatchUp, kPageCatchUpNs / periodNs);
}
