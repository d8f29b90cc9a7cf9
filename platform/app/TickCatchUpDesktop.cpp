// On a desktop a wake runs at most TTimer::kMaxCatchUp overdue ticks.
#include "platform/app/TTimer.h"
#include "platform/app/TickCatchUp.h"

std::int64_t MostTicksCaughtUp(std::int64_t /*periodNs*/) {
  return TTimer::kMaxCatchUp;
}
