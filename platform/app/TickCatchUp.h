// How many overdue ticks of a timer run at one wake before the rest count as a stall (platform-internal).
#pragma once

#include <cstdint>

// For a timer of this period, in nanoseconds. The build picks its file: TickCatchUpDesktop.cpp or
// TickCatchUpBrowser.cpp.
std::int64_t MostTicksCaughtUp(std::int64_t periodNs);
