// Fills the closed standard streams with NUL on Windows, where no signal ends the program on a closed pipe.
#include <fcntl.h>
#include <io.h>

#include "platform/base/StandardStreams.h"

void OpenClosedStandardStreams() {
  // A program without a console, as the game is on Windows, starts with no standard streams at all.
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) >= 0) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

// A write to a closed pipe fails there with an error of its own and never raises a signal.
void IgnoreBrokenPipes() {}
