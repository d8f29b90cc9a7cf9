// The limit of open files and its test on Unix and in the browser: getrlimit, and opening /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/FileHandles.h"

std::optional<std::uint64_t> OpenFilesLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return static_cast<std::uint64_t>(limit.rlim_cur);
  return std::nullopt;
}

bool OutOfFileHandles() {
  int probes[4];
  int opened = 0;
  bool out = false;
  for (int& fd : probes) {
    fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      out = errno == EMFILE || errno == ENFILE;
      break;
    }
    ++opened;
  }
  for (int i = 0; i < opened; ++i) close(probes[i]);
  return out;
}
