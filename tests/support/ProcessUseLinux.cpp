// The resident memory and the open file handles of this process, read from /proc/self.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/BadFiles.h"

namespace fs = std::filesystem;

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int OpenFileHandles() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++n;
  }
  return n;
}
