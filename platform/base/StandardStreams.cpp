// Fills the closed standard streams with /dev/null (NUL on Windows), and keeps a closed pipe from ending the
// program.
#include "platform/base/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

void OpenClosedStandardStreams() {
#ifdef _WIN32
  // A program without a console, as the game is on Windows, starts with no standard streams at all.
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) >= 0) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
#else
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the lower ones are open by now.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
#endif
}

void IgnoreBrokenPipes() {
#ifdef SIGPIPE
  signal(SIGPIPE, SIG_IGN);
#endif
}
