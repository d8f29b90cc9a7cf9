// The standard streams closed at start-up: each is opened on /dev/null, so that no later file takes its
// number.
#include "platform/base/StandardStreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child: closes the streams of the mask (bit n for fd n), opens what start-up opens, and exits with a
// bit set for each stream that is not /dev/null afterwards, and 8 when a new file took one of their numbers.
int ChildStatus(int closedMask) {
  const pid_t pid = fork();
  if (pid == 0) {
    struct stat null {};
    if (stat("/dev/null", &null) != 0) _exit(64);
    for (int fd = 0; fd <= 2; ++fd)
      if (closedMask & (1 << fd)) close(fd);
    OpenClosedStandardStreams();
    int status = 0;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat s {};
      if (closedMask & (1 << fd) && (fstat(fd, &s) != 0 || !S_ISCHR(s.st_mode) || s.st_rdev != null.st_rdev))
        status |= 1 << fd;
    }
    const int later = open("/proc/self/stat", O_RDONLY);
    if (later >= 0 && later <= 2) status |= 8;
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(StandardStreamsTest, EachClosedStreamIsOpenedOnDevNull) {
  for (int mask = 1; mask < 8; ++mask) EXPECT_EQ(ChildStatus(mask), 0) << "closed streams mask " << mask;
}

}  // namespace
