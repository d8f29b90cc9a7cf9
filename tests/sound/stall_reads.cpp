// Preloaded into the game: the reads of one file stall until the test lets them go, or are slow.
//
//   ORVEX_STALL_FILE=PATH      the file whose reads stall (found by its device and inode)
//   ORVEX_STALL_FROM=BYTES     reads below this offset pass (one reaching past it returns the bytes
//                              below); reads from it on wait
//   ORVEX_STALL_SEEN=PATH      made when a read first waits, so that the test knows the stall has begun
//   ORVEX_STALL_RELEASE=PATH   once it exists, the reads that waited and every later one go through
//   ORVEX_SLOW_MS=MS           instead of stalling, every read of the file takes this long
// The C library's checked inline versions of read and pread would stand in the way of the ones defined here.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

const char* Env(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

void Nap(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool IsStalledFile(int fd) {
  const char* path = Env("ORVEX_STALL_FILE");
  struct stat file {};
  struct stat named {};
  return path && fstat(fd, &file) == 0 && stat(path, &named) == 0 && file.st_dev == named.st_dev &&
         file.st_ino == named.st_ino;
}

// How many of `count` bytes at `at` may be read now: waits where the read must stall, until released.
size_t Allowed(off_t at, size_t count) {
  if (const char* slow = Env("ORVEX_SLOW_MS")) {
    Nap(atol(slow));
    return count;
  }
  const char* release = Env("ORVEX_STALL_RELEASE");
  if (release && access(release, F_OK) == 0) return count;
  const off_t from = Env("ORVEX_STALL_FROM") ? atoll(Env("ORVEX_STALL_FROM")) : 0;
  if (at < from) return static_cast<size_t>(at + static_cast<off_t>(count) <= from ? count : from - at);
  if (const char* seen = Env("ORVEX_STALL_SEEN")) {
    const int made = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) close(made);
  }
  // The test's release is a file that appears: looked for every 10 ms, as a stalled share answers late.
  while (!release || access(release, F_OK) != 0) Nap(10);
  return count;
}

ssize_t Pread(int fd, void* out, size_t count, off_t at) {
  static const auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread"));
  if (count > 0 && IsStalledFile(fd)) count = Allowed(at, count);
  return real(fd, out, count, at);
}

ssize_t Read(int fd, void* out, size_t count) {
  static const auto real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  if (count > 0 && IsStalledFile(fd)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0) count = Allowed(at, count);
  }
  return real(fd, out, count);
}

}  // namespace

extern "C" {
ssize_t read(int fd, void* out, size_t count) {
  return Read(fd, out, count);
}
ssize_t __read_chk(int fd, void* out, size_t count, size_t /*room*/) {
  return Read(fd, out, count);
}
ssize_t pread(int fd, void* out, size_t count, off_t at) {
  return Pread(fd, out, count, at);
}
ssize_t pread64(int fd, void* out, size_t count, off_t at) {
  return Pread(fd, out, count, at);
}
ssize_t __pread_chk(int fd, void* out, size_t count, off_t at, size_t /*room*/) {
  return Pread(fd, out, count, at);
}
ssize_t __pread64_chk(int fd, void* out, size_t count, off_t at, size_t /*room*/) {
  return Pread(fd, out, count, at);
}
}
