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
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/LittleEndian.h"
#include "platform/base/SystemMessages.h"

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

std::string TooLarge() {
  return std::string("larger than a sound cue may be (") + kMostCueBytesText + ")";
}

// What one sample takes once the sound system has decoded it: compressed formats (ADPCM, A-law, mu-law)
// decode to 16 bits, 24-bit samples to 32, floats of 64 bits to 32.
std::uint64_t DecodedSampleBytes(std::uint16_t tag, std::uint32_t bits) {
  if (tag != 0x0001 && tag != 0x0003) return 2;
  return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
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
    throw CannotPlay(path, TooLarge());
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
  if (got > kMostCueBytes) throw CannotPlay(path, TooLarge());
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
#endif

WaveLayout CheckWaveAt(const CueReader& read, std::uint64_t size, const std::string& path) {
  // The header's fields, read where they are; false where the file ends first.
  const auto get = [&](std::uint64_t at, std::size_t count, std::uint8_t* out) {
    return at + count <= size && read(at, out, count) == count;
  };
  std::uint8_t head[12];
  if (!get(0, 12, head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    throw CannotPlay(path, "not a wave file");
  WaveLayout wave;
  bool format = false;
  std::uint64_t at = 12;
  std::uint8_t chunk[8];
  while (at + 8 <= size && get(at, 8, chunk)) {
    const std::uint64_t length = ReadLe32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // One format, whole, and within what a sound card plays: the sound system's loader has been seen to
      // free memory twice on a second format or on 136 channels (SDL 2.32), so it never sees such a header.
      std::uint8_t f[26];
      if (format || length < 16 || !get(body, 16, f)) throw CannotPlay(path, "not a wave file");
      wave.tag = ReadLe16(f);
      wave.channels = ReadLe16(f + 2);
      wave.rate = ReadLe32(f + 4);
      wave.blockAlign = ReadLe16(f + 12);
      wave.bits = ReadLe16(f + 14);
      if (wave.tag == 0xFFFE && length >= 26 && get(body + 16, 10, f + 16)) wave.tag = ReadLe16(f + 24);
      format = true;
      if (wave.channels < 1 || wave.channels > kMostCueChannels || wave.rate < 1 || wave.rate > kMostCueRate)
        throw CannotPlay(path, "not a sound format a cue can have");
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (length > size - body) throw CannotPlay(path, "its header claims more sound than the file holds");
      if (!format) throw CannotPlay(path, "not a wave file");
      // The adaptive PCM formats decode 4 bits into a sample, whatever the header says.
      const std::uint64_t sampleBits = wave.tag == 0x0002 || wave.tag == 0x0011 ? 4 : wave.bits;
      if (sampleBits == 0) return wave;
      const std::uint64_t frames = length * 8 / (sampleBits * wave.channels);
      if (!wave.ReadsAsItIs() &&
          frames * wave.channels * DecodedSampleBytes(wave.tag, wave.bits) > kMostCueDecodedBytes)
        throw CannotPlay(path, std::string("larger than a sound cue may be once decoded (") +
                                   kMostCueDecodedBytesText + ")");
      if (static_cast<double>(frames) / wave.rate > kMostCueSeconds)
        throw CannotPlay(path, std::string("longer than a sound cue may be (") + kMostCueSecondsText + ")");
      wave.hasData = true;
      wave.dataAt = body;
      wave.dataBytes = length;
      return wave;
    }
    at = body + length + (length & 1);
  }
  return wave;
}

WaveLayout CheckWave(std::span<const std::uint8_t> b, const std::string& path) {
  return CheckWaveAt(
      [b](std::uint64_t at, std::uint8_t* out, std::size_t count) {
        const std::size_t n = at >= b.size() ? 0 : std::min<std::uint64_t>(count, b.size() - at);
        std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), n, out);
        return n;
      },
      b.size(), path);
}

#ifdef _WIN32
// On Windows the cue is read whole at once, as ReadCue reads it.
CueFile::CueFile(const std::string& path) : bytes_(ReadCue(path)) {
  size_ = bytes_.size();
}

CueFile::~CueFile() = default;
#else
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
#endif

std::size_t CueFile::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t count) const {
  if (at >= size_) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - at));
  if (fd_ < 0) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count, out);
    return count;
  }
#ifndef _WIN32
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd_, out + got, count - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // cut short since it was opened: the sound ends there
    got += static_cast<std::size_t>(n);
  }
  return got;
#else
  return 0;
#endif
}

std::vector<std::uint8_t> CueFile::ReadAll() const {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
  bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}
