// Reading a sound cue's file safely and checking that it is a short wave, before the sound system sees it.
#include "platform/sound/CueFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/Exceptions.h"
#include "platform/app/LittleEndian.h"
#include "platform/app/SystemMessages.h"

namespace {

// The error text for a cue that cannot be opened, as the sound system words it; where the file is not to
// blame (no file handle left), also why.
EMCIDeviceError CannotOpen(const std::string& path, int error = 0) {
  const std::string why = WhyNotOpened(error);
  return EMCIDeviceError("Couldn't open " + path + (why.empty() ? "" : ": " + why));
}
EMCIDeviceError CannotPlay(const std::string& path, const std::string& why) {
  return EMCIDeviceError("Cannot play " + path + ": " + why);
}

#ifndef _WIN32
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
#endif

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return ReadLe32(b.subspan(at, 4).data());
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return ReadLe16(b.subspan(at, 2).data());
}
bool IsTag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

#ifdef _WIN32
// The same reading on Windows: a plain file on a disk only (not a pipe, device or folder), read to its end.
std::vector<std::uint8_t> ReadCue(const std::string& path) {
  if (path.empty()) throw CannotOpen(path);
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (units <= 0) throw CannotOpen(path);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), units);
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw CannotOpen(path);
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    throw CannotOpen(path);
  }
  if (static_cast<std::uintmax_t>(size.QuadPart) > kMostCueBytes) {
    CloseHandle(file);
    throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kMostCueBytes) break;
      bytes.resize(std::min(bytes.size() * 2, kMostCueBytes + 1));
    }
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr)) {
      CloseHandle(file);
      throw CannotOpen(path);
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(file);
  if (got > kMostCueBytes) throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
  bytes.resize(got);
  return bytes;
}
#else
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
    throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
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
  if (got > kMostCueBytes) throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
  bytes.resize(got);
  return bytes;
}
#endif

void CheckWave(std::span<const std::uint8_t> b, const std::string& path) {
  if (!IsTag(b, 0, "RIFF") || !IsTag(b, 8, "WAVE")) throw CannotPlay(path, "not a wave file");
  std::uint16_t tag = 0;
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t bits = 0;
  bool format = false;
  std::uint64_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint64_t length = Le32(b, at + 4);
    const std::uint64_t body = at + 8;
    if (IsTag(b, at, "fmt ")) {
      // One format, whole, and within what a sound card plays: the sound system's loader has been seen to
      // free memory twice on a second format or on 136 channels (SDL 2.32), so it never sees such a header.
      if (format || length < 16 || body + 16 > b.size()) throw CannotPlay(path, "not a wave file");
      tag = Le16(b, body);
      channels = Le16(b, body + 2);
      rate = Le32(b, body + 4);
      bits = Le16(b, body + 14);
      if (tag == 0xFFFE && length >= 26 && body + 26 <= b.size()) tag = Le16(b, body + 24);  // extensible
      format = true;
      if (channels < 1 || channels > kMostCueChannels || rate < 1 || rate > kMostCueRate)
        throw CannotPlay(path, "not a sound format a cue can have");
    } else if (IsTag(b, at, "data")) {
      if (length > b.size() - body)
        throw CannotPlay(path, "its header claims more sound than the file holds");
      if (!format) throw CannotPlay(path, "not a wave file");
      // The adaptive PCM formats decode 4 bits into a sample, whatever the header says.
      const std::uint64_t sampleBits = tag == 0x0002 || tag == 0x0011 ? 4 : bits;
      if (sampleBits == 0) return;
      const double seconds = static_cast<double>(length * 8 / (sampleBits * channels)) / rate;
      if (seconds > kMostCueSeconds) throw CannotPlay(path, "longer than a sound cue may be (4 seconds)");
      return;
    }
    at = body + length + (length & 1);
  }
}
