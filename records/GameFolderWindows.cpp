// The kept games' folder on Windows: wide-character paths, MoveFileExW over the old file, no link followed.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/UserFolders.h"
#include "records/GameFolder.h"

namespace {

// Stores games as text files under path_, building a full wide path for each call, since no folder
// handle is held. Open checks the folder once and records that in dir_, which the other methods
// test through it or, in Prune, directly. Keep writes a hidden part file and moves it over the
// final name. ReadAll lists the folder, has each game read by ReadText and parsed by ReadKeptGame,
// and moves aside what does not come back whole; its name order is what Prune counts on.
constexpr const char* kSuffix = ".replay";
constexpr const char* kPart = ".part-";
constexpr unsigned long long kLargestGame = 64ull * 1024 * 1024;

// The strict comparison refuses a name that is nothing but the suffix.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The system's sentence for an error, without its full stop and line end.
std::string Why(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system makes the buffer and stores its address in `text`, hence the
  // cast, and LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 as they
  // are, because no arguments are passed for them.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string why = Utf8Text(text);
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.' || why.back() == ' '))
    why.pop_back();
  // Where no sentence is left, the number stands in, as in "error 5".
  return why.empty() ? "error " + std::to_string(error) : why;
}

bool IsLink(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
  // count as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool ProcessGone(DWORD pid) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // ERROR_INVALID_PARAMETER is the answer for a process number that does not exist. Any other
  // failure, such as access denied, leaves the process counted as alive, so its part is kept.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while someone holds a handle to it. Its handle is then
  // signalled, and a wait of 0 ms tells that without blocking.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace

GameFolder::GameFolder(std::string path, std::function<void(const std::string&)> say)
    : path_(std::move(path)), say_(std::move(say)) {}

// dir_ is only a mark here, with no handle behind it to close.
GameFolder::~GameFolder() = default;

std::string GameFolder::DefaultPath() {
  const std::string local = LocalAppDataFolder();
  return local.empty() ? std::string() : local + "\\Orvex";
}

void GameFolder::SayOnce(const std::string& sentence) {
  if (said_) return;
  said_ = true;
  if (say_) say_(sentence);
}

// dir_ is 0 once the folder is known to be a real folder, not a link.
bool GameFolder::Open(bool make) {
  if (dir_ >= 0) return true;
  if (path_.empty()) {
    SayOnce(
        "no data folder to keep the games in (Windows names no local application data folder); the game "
        "plays on");
    return false;
  }
  const std::wstring wide = WidePath(path_);
  // Only the last folder of the path is made; its parent must exist. A folder already there is no
  // failure, and the attributes read next decide whether it will do.
  if (make && !CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    SayOnce("cannot keep the games in " + path_ + ": " + Why(GetLastError()) +
            "; the game plays on without keeping them");
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // When only reading, a folder that cannot be found is passed over in silence, as nothing may
  // have been kept yet.
  if (attributes == INVALID_FILE_ATTRIBUTES && !make) return false;
  if (attributes == INVALID_FILE_ATTRIBUTES || IsLink(attributes) ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SayOnce("cannot keep the games in " + path_ + ": " +
            (IsLink(attributes) ? std::string("it is a symbolic link, which is not followed")
             : attributes == INVALID_FILE_ATTRIBUTES ? Why(GetLastError())
                                                     : std::string("it is not a folder")) +
            "; the game plays on without keeping them");
    return false;
  }
  dir_ = 0;
  return true;
}

std::string GameFolder::NewName(const std::string& compactUtc) {
  return compactUtc + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count_) + kSuffix;
}

bool GameFolder::Keep(const std::string& name, const std::string& text) {
  if (!Open()) return false;
  // The leading dot makes ReadAll treat the file as a part, and the process number at its end lets
  // ProcessGone decide whether it was left behind.
  const std::wstring part = WidePath(path_ + "\\." + name + kPart + std::to_string(GetCurrentProcessId()));
  const std::wstring target = WidePath(path_ + "\\" + name);
  DWORD error = 0;
  const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
  } else {
    std::size_t done = 0;
    while (error == 0 && done < text.size()) {
      DWORD wrote = 0;
      // WriteFile takes a 32-bit length, so the text goes out in pieces of at most 1 MiB: 2.5 MiB
      // takes writes of 1, 1 and 0.5 when each is taken whole.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
      if (!WriteFile(file, text.data() + done, chunk, &wrote, nullptr))
        error = GetLastError();
      else if (wrote == 0)
        error = ERROR_DISK_FULL;
      done += wrote;
    }
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    // The handle must be closed before the move: it was opened without sharing, which would make
    // the rename fail.
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    // the new file put in the old one's place in one step, written through to the disk; Windows has no
    // folder of its own to sync
    if (error == 0 &&
        !MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      error = GetLastError();
    if (error != 0) DeleteFileW(part.c_str());
  }
  if (error != 0) {
    SayOnce("cannot keep the game in " + path_ + ": " + Why(error) +
            "; the games kept before stay as they were, and the game plays on");
    return false;
  }
  return true;
}

std::string GameFolder::ReadText(const std::string& name, std::string& why) {
  if (!Open(false)) {
    why = "the folder " + path_ + " cannot be read";
    return {};
  }
  const std::wstring wide = WidePath(path_ + "\\" + name);
  // OPEN_REPARSE_POINT opens a link itself and not its target, so the attributes read below can
  // show it and have it refused. FILE_SHARE_DELETE lets others rename or delete the file
  // meanwhile.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = Why(GetLastError());
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  std::string text;
  if (!GetFileInformationByHandle(file, &info)) {
    why = Why(GetLastError());
  } else if (IsLink(info.dwFileAttributes)) {
    why = "it is a symbolic link, which is not followed";
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    why = "it is not a file";
  } else if ((static_cast<unsigned long long>(info.nFileSizeHigh) << 32 | info.nFileSizeLow) > kLargestGame) {
    why = "it is far larger than a kept game";
  } else {
    char buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        why = Why(GetLastError());
        break;
      }
      if (got == 0) break;
      text.append(buffer, got);
    }
  }
  CloseHandle(file);
  // A filled `why` marks failure, so callers pass it in empty; text read before the failure is
  // dropped.
  if (!why.empty()) text.clear();
  return text;
}

std::vector<GameFolder::Entry> GameFolder::ReadAll() {
  std::vector<Entry> games;
  if (!Open(false)) return games;
  // The whole listing is taken before anything is touched, so the deletes and renames below cannot
  // disturb it.
  std::vector<std::pair<std::string, DWORD>> names;
  WIN32_FIND_DATAW found{};
  const HANDLE listing = FindFirstFileW(WidePath(path_ + "\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return games;
  do names.emplace_back(Utf8Text(found.cFileName), found.dwFileAttributes);
  while (FindNextFileW(listing, &found));
  FindClose(listing);
  // Pairs sort by name first, and names begin with the UTC time, so the oldest games come first.
  std::sort(names.begin(), names.end());
  for (const auto& [name, attributes] : names) {
    if (name.empty()) continue;
    if (name[0] == '.') {
      // a part left by a writer that was killed: its process is gone
      const std::size_t at = name.rfind(kPart);
      if (at == std::string::npos) continue;
      const long pid = std::atol(name.c_str() + at + std::strlen(kPart));
      // atol gives 0 when no number follows the marker, and such a file is left alone.
      if (pid > 0 && ProcessGone(static_cast<DWORD>(pid))) DeleteFileW(WidePath(path_ + "\\" + name).c_str());
      continue;
    }
    // Links are dropped here, as ReadText would refuse them and they would be moved aside as
    // damaged.
    if (!EndsWith(name, kSuffix) || IsLink(attributes)) continue;
    std::string why;
    const std::string text = ReadText(name, why);
    KeptGameRead read;
    if (why.empty()) {
      read = ReadKeptGame(text);
      why = read.why;
    }
    if (read.whole) {
      games.push_back({name, std::move(read.game)});
      continue;
    }
    std::string aside = name + ".damaged";
    for (int n = 2; GetFileAttributesW(WidePath(path_ + "\\" + aside).c_str()) != INVALID_FILE_ATTRIBUTES;
         ++n)
      aside = name + ".damaged-" + std::to_string(n);
    // Without MOVEFILE_REPLACE_EXISTING the move fails if the name was taken since the loop
    // looked, and the second message is given.
    if (MoveFileExW(WidePath(path_ + "\\" + name).c_str(), WidePath(path_ + "\\" + aside).c_str(),
                    MOVEFILE_WRITE_THROUGH)) {
      if (say_)
        say_("the kept game " + path_ + "\\" + name + " is damaged (" + why + "); it is kept aside as " +
             aside);
    } else if (say_) {
      say_("the kept game " + path_ + "\\" + name + " is damaged (" + why + ") and is left out");
    }
  }
  return games;
}

void GameFolder::Prune(const std::vector<Entry>& games, std::size_t last,
                       const std::set<std::string>& alsoKeep) {
  if (dir_ < 0) return;
  if (games.size() <= last) return;
  // With 103 games and `last` 100, i runs over 0, 1 and 2, the three oldest.
  for (std::size_t i = 0; i + last < games.size(); ++i)
    if (alsoKeep.count(games[i].name) == 0) DeleteFileW(WidePath(path_ + "\\" + games[i].name).c_str());
}
