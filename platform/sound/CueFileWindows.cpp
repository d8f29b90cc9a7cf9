// Reading a cue's file on Windows: a plain file on a disk only, read whole at once.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFile.h"
#include "platform/sound/CueFileSystem.h"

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

// On Windows the cue is read whole at once, as ReadCue reads it.
CueFile::CueFile(const std::string& path) : bytes_(ReadCue(path)) {
  size_ = bytes_.size();
}

CueFile::~CueFile() = default;

// No cue is left open on Windows: each is read whole.
std::size_t ReadOpenCueAt(int /*fd*/, std::uint64_t /*at*/, std::uint8_t* /*out*/, std::size_t /*count*/) {
  return 0;
}
