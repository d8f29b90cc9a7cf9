// The kept games' folder on POSIX: openat and renameat on the folder's own descriptor, no link ever followed.
#include "records/GameFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Stores games as text files and reads them back through one folder descriptor, dir_, which Open
// fills on first use and the destructor closes. Keep writes a hidden part file and renames it into
// place; ReadAll lists the folder, passes each game through ReadText and ReadKeptGame, and moves
// aside what does not come back whole. Prune relies on ReadAll's name order and on the folder
// being open already. Failures to open or write go through SayOnce, damaged games straight to
// say_.
constexpr const char* kSuffix = ".replay";
constexpr const char* kPart = ".part-";
constexpr off_t kLargestGame = 64 * 1024 * 1024;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Why(int error) {
  return std::strerror(error);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so one is set here for the caller to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes each missing folder of the path (0700), as a data folder is made.
void MakeParents(const std::string& path) {
  // The search starts at 1 to skip the root. Open adds a final slash, so "/a/b/" makes /a and then
  // /a/b. Results are ignored: a folder that exists is fine, and one that could not be made shows
  // up when Open opens it.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0700);
}

}  // namespace

GameFolder::GameFolder(std::string path, std::function<void(const std::string&)> say)
    : path_(std::move(path)), say_(std::move(say)) {}

GameFolder::~GameFolder() {
  if (dir_ >= 0) close(dir_);
}

std::string GameFolder::DefaultPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/orvex";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/orvex";
  return {};
}

void GameFolder::SayOnce(const std::string& sentence) {
  if (said_) return;
  said_ = true;
  if (say_) say_(sentence);
}

bool GameFolder::Open(bool make) {
  if (dir_ >= 0) return true;
  if (path_.empty()) {
    SayOnce(
        "no data folder to keep the games in (neither XDG_DATA_HOME nor HOME names one); the game plays on");
    return false;
  }
  if (make) MakeParents(path_ + "/");
  dir_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_ < 0) {
    // Saved at once, because the lstat below may overwrite errno.
    const int error = errno;
    if (!make && error == ENOENT) return false;
    struct stat st {};
    const bool link = lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    SayOnce("cannot keep the games in " + path_ + ": " +
            (link ? std::string("it is a symbolic link, which is not followed") : Why(error)) +
            "; the game plays on without keeping them");
    return false;
  }
  return true;
}

std::string GameFolder::NewName(const std::string& compactUtc) {
  return compactUtc + "-" + std::to_string(getpid()) + "-" + std::to_string(++count_) + kSuffix;
}

bool GameFolder::Keep(const std::string& name, const std::string& text) {
  if (!Open()) return false;
  // The leading dot keeps the part out of the games ReadAll reads, and the process number at its
  // end tells ReadAll whether the writer still lives.
  const std::string part = "." + name + kPart + std::to_string(getpid());
  const int fd = openat(dir_, part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = 0;
  if (fd < 0) {
    error = errno;
  } else {
    // The text is synced before the rename, so the final name does not come to stand for data
    // still unwritten.
    if (!WriteAll(fd, text) || fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && renameat(dir_, part.c_str(), dir_, name.c_str()) != 0) error = errno;
    if (error != 0) unlinkat(dir_, part.c_str(), 0);
  }
  // EINVAL is let pass: it means the file system cannot sync a folder, not that the write failed.
  if (error == 0 && fsync(dir_) != 0 && errno != EINVAL) error = errno;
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
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the S_ISREG test
  // below then refuses it.
  const int fd = openat(dir_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a symbolic link, which is not followed" : Why(errno);
    return {};
  }
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a file";
  } else if (st.st_size > kLargestGame) {
    why = "it is far larger than a kept game";
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = Why(errno);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  // A filled `why` marks failure, and text read before the failure is dropped. Callers must
  // therefore pass `why` in empty.
  if (!why.empty()) text.clear();
  return text;
}

std::vector<GameFolder::Entry> GameFolder::ReadAll() {
  std::vector<Entry> games;
  if (!Open(false)) return games;
  // closedir closes the descriptor it was given, so the listing gets a duplicate and dir_ stays
  // open.
  const int copy = dup(dir_);
  DIR* listing = copy < 0 ? nullptr : fdopendir(copy);
  if (!listing) {
    if (copy >= 0) close(copy);
    return games;
  }
  // The duplicate shares its read position with dir_, so without this a second ReadAll would start
  // where the first one ended.
  rewinddir(listing);
  std::vector<std::string> names;
  while (const dirent* e = readdir(listing)) names.emplace_back(e->d_name);
  closedir(listing);
  // Names begin with the UTC time, so sorting them as text puts the oldest first, as Prune needs.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name[0] == '.') {
      // a part left by a writer that was killed: its process is gone
      const std::size_t at = name.rfind(kPart);
      if (at == std::string::npos) continue;
      const int pid = std::atoi(name.c_str() + at + std::strlen(kPart));
      // Signal 0 only asks whether the process exists. Another error, such as EPERM, means it
      // does, and the part stays. A pid of 0 would address the program's own process group, hence
      // the test before.
      if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlinkat(dir_, name.c_str(), 0);
      continue;
    }
    if (!EndsWith(name, kSuffix)) continue;
    struct stat st {};
    // Links are passed over here, since ReadText would refuse them and they would then be moved
    // aside as damaged.
    if (fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) continue;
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
    // renameat would replace an existing file, so a free name is sought first: .damaged, then
    // .damaged-2, .damaged-3. None ends in .replay, so later readings leave them alone.
    for (int n = 2; faccessat(dir_, aside.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0; ++n)
      aside = name + ".damaged-" + std::to_string(n);
    if (renameat(dir_, name.c_str(), dir_, aside.c_str()) == 0) {
      if (say_)
        say_("the kept game " + path_ + "/" + name + " is damaged (" + why + "); it is kept aside as " +
             aside);
    } else if (say_) {
      say_("the kept game " + path_ + "/" + name + " is damaged (" + why + ") and is left out");
    }
  }
  return games;
}

void GameFolder::Prune(const std::vector<Entry>& games, std::size_t last,
                       const std::set<std::string>& alsoKeep) {
  if (dir_ < 0) return;
  if (games.size() <= last) return;
  // With 103 games and `last` 100, i runs over 0, 1 and 2, the three oldest. Adding on the left
  // avoids an unsigned subtraction.
  for (std::size_t i = 0; i + last < games.size(); ++i)
    if (alsoKeep.count(games[i].name) == 0) unlinkat(dir_, games[i].name.c_str(), 0);
}
