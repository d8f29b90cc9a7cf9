// The resident memory (the working set) and the open handles of this process, as Windows counts them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, whose types it takes
#include <psapi.h>

#include "support/BadFiles.h"

std::int64_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<std::int64_t>(counters.WorkingSetSize);
}

int OpenFileHandles() {
  DWORD count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &count)) return -1;
  return static_cast<int>(count);
}
