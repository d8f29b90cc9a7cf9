// Reading a cue's file on Unix and in the browser: opened without blocking on a pipe or device, checked to be
// a plain file, then read where the sound system asks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFile.h"
#include "platform/sound/CueFileSystem.h"

namespace {

// open() for a path of any length: when it is longer than the system takes in one call, it is followed
// folder by folder from where it starts, each name as given.
int OpenPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  int folder = open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t at = 0;
  while (folder >= 0) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t slash = path.find('/', at);
    const std::string name = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (slash == std::string::npos) {
      const int file = openat(folder, name.c_str(), flags);
      const int error = errno;
      close(folder);
      errno = error;
      return file;
    }
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    close(folder);
    errno = error;
    folder = next;
    at = slash + 1;
  }
  return -1;
}

}  // namespace

std::vector<std::uint8_t> ReadCue(const std::string& path) {
  if (path.empty()) throw CannotOpen(path);
  const int fd = OpenPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw CannotOpen(path, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw CannotOpen(path);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMostCueBytes) {
    close(fd);
    throw CannotPlay(path, TooLarge());
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Room for the size the file says it has and one byte more, to see it end; more only as it proves longer
  // (a file of the system's own, or one that grows), up to one byte past the limit.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kMostCueBytes) break;
      bytes.resize(std::min(bytes.size() * 2, kMostCueBytes + 1));
    }
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw CannotOpen(path, error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got > kMostCueBytes) throw CannotPlay(path, TooLarge());
  bytes.resize(got);
  return bytes;
}

CueFile::CueFile(const std::string& path) {
  if (path.empty()) throw CannotOpen(path);
  fd_ = OpenPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw CannotOpen(path, errno);
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd_);
    throw CannotOpen(path);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMostCueBytes) {
    close(fd_);
    throw CannotPlay(path, TooLarge());
  }
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
  if (size_ == 0) {
    // A file of the system's own says it is empty and holds bytes all the same: it is read whole.
    close(fd_);
    fd_ = -1;
    bytes_ = ReadCue(path);
    size_ = bytes_.size();
  }
}

CueFile::~CueFile() {
  if (fd_ >= 0) close(fd_);
}

std::size_t ReadOpenCueAt(int fd, std::uint64_t at, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, out + got, count - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // cut short since it was opened: the sound ends there
    got += static_cast<std::size_t>(n);
  }
  return got;
}
