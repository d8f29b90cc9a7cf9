// The cue file's reader on its own: what it takes and what it refuses, in its exact words, among the files a
// POSIX system has (links, pipes, devices, paths past PATH_MAX); its checker is in CueFileCheckTest.cpp.
#include "platform/sound/CueFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFileCalls.h"
#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace {

// A folder inside `top` whose path is longer than PATH_MAX, made and removed a step at a time (no call
// takes its whole path).
class DeepFolder {
 public:
  // Each step is made relative to the descriptor of the folder above, so no call sees more than
  // one 200-character name. With PATH_MAX at 4096, as on Linux, a `top` of 20 characters takes 21
  // steps: 20 + 21 * 201 = 4241, past the 4196 at which the loop stops.
  explicit DeepFolder(const std::string& top) : path_(top) {
    folders_.push_back(open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (folders_.back() >= 0 && path_.size() <= PATH_MAX + 100) {
      // A failed step ends the loop quietly. Write then gives an empty path, either because path_
      // is too short or because the last descriptor is -1, and the test's assertion reports it.
      if (mkdirat(folders_.back(), kStep.c_str(), 0755) != 0) break;
      folders_.push_back(openat(folders_.back(), kStep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      path_ += "/" + kStep;
    }
  }
  // Removes the file first and then the folders from the deepest up, because AT_REMOVEDIR takes
  // empty folders only. Each folder is unlinked through its parent's descriptor, which therefore
  // has to stay open until then. The first entry is `top` itself: it is closed but left for its
  // owner to remove.
  ~DeepFolder() {
    unlinkat(folders_.back(), kFile, 0);
    for (std::size_t i = folders_.size() - 1; i > 0; --i) {
      close(folders_[i]);
      unlinkat(folders_[i - 1], kStep.c_str(), AT_REMOVEDIR);
    }
    close(folders_.front());
  }
  // A copy would hold the same descriptors, and its destructor would close them and remove the
  // folders a second time.
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // Writes the file in the deepest folder and gives its full path; empty when it could not.
  std::string Write(const Bytes& bytes) const {
    // A shorter path would open in the ordinary way and leave the folder-by-folder reading
    // untested.
    if (path_.size() <= PATH_MAX) return "";
    const int fd = openat(folders_.back(), kFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "";
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    close(fd);
    // A short write counts as a failure too, so the caller never compares against a truncated cue.
    return n == static_cast<ssize_t>(bytes.size()) ? path_ + "/" + kFile : "";
  }

 private:
  // 200 characters stay below the usual limit of 255 bytes for one name while keeping the number
  // of open descriptors small.
  inline static const std::string kStep = std::string(200, 'd');
  static constexpr const char* kFile = "cue.wav";
  std::string path_;
  std::vector<int> folders_;  // each folder from the top down, open
};

// Every row builds its file first, then one timed call to ReadCue is judged by the row's kind of
// refusal. Rows at the limit and one byte above it pin the bound as inclusive.
TEST(CueFileReadTest, TakesARegularFileOfAtMostTheLimitAndRefusesEverythingElseUnread) {
  const Bytes cue = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
  struct Case {
    const char* name;
    // Puts the case's file in place at `path` and gives the path to read (`path` unless it needs another).
    std::function<std::string(const std::string& path, const std::string& folder)> make;
    // This is a key rather than the wording: "open" stands for "Couldn't open PATH", and the other
    // value, "larger", for the message about 16 MiB. The checks in the loop build the full text.
    const char* refusal;  // the message after the path, "" when the file is read
    // SIZE_MAX marks a size that can't be known beforehand, and then the bytes need only be more
    // than none. Refused rows leave this unchecked.
    std::size_t size;     // the bytes read when it is
  };
  const std::string couldNot = "Couldn't open ";
  const Case cases[] = {
      {"one of the game's cues",
       [&](const std::string& p, const std::string&) {
         WriteBytes(p, cue);
         return p;
       },
       "", cue.size()},
      {"an empty file",
       [](const std::string& p, const std::string&) {
         WriteBytes(p, {});
         return p;
       },
       "", 0},
      {"exactly the limit",
       [](const std::string& p, const std::string&) {
         WriteBytes(p, Bytes(kMostCueBytes, 'x'));
         return p;
       },
       "", kMostCueBytes},
      {"a byte over the limit",
       [](const std::string& p, const std::string&) {
         WriteBytes(p, Bytes(kMostCueBytes + 1, 'x'));
         return p;
       },
       "larger", 0},
      {"a sparse file of 100 GB",
       [&](const std::string& p, const std::string&) {
         WriteBytes(p, cue);
         // Extending by truncate writes no data, so the file has a huge size with hardly any disk
         // use. The off_t operand matters: 100 << 30 overflows a 32-bit int.
         EXPECT_EQ(truncate(p.c_str(), off_t{100} << 30), 0);
         return p;
       },
       "larger", 0},
      {"a file of the system's that says it is empty and holds kilobytes",
       [](const std::string& p, const std::string&) {
         // procfs reports a size of 0 for this file, so a reader that allocated by the reported
         // size would return nothing. The row also shows that a link to a regular file is
         // followed.
         EXPECT_EQ(symlink("/proc/self/maps", p.c_str()), 0);
         return p;
       },
       "", SIZE_MAX},
      {"no path", [](const std::string&, const std::string&) { return std::string(); }, "open", 0},
      {"a missing file", [](const std::string& p, const std::string&) { return p; }, "open", 0},
      {"a folder", [](const std::string&, const std::string& folder) { return folder; }, "open", 0},
      {"a FIFO, never waited on",
       [](const std::string& p, const std::string&) {
         // Opening a FIFO for reading blocks until a writer comes, unless O_NONBLOCK is given, and
         // no writer ever comes here.
         EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
         return p;
       },
       "open", 0},
      {"a link to /dev/zero",
       [](const std::string& p, const std::string&) {
         // The device has no end, so reading until end of file would never finish by itself.
         EXPECT_EQ(symlink("/dev/zero", p.c_str()), 0);
         return p;
       },
       "open", 0},
      {"a link to nowhere",
       [](const std::string& p, const std::string& folder) {
         EXPECT_EQ(symlink((folder + "/nothing.wav").c_str(), p.c_str()), 0);
         return p;
       },
       "open", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each row, since mkfifo and symlink fail when the name already exists.
    TempFolder folder;
    const std::string path = c.make(folder.path + "/cue.wav", folder.path);
    const std::string refusal = c.refusal;
    // Started after the file is made, so that writing 16 MiB doesn't count against the two
    // seconds.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> bytes;
    const std::string said = Refusal([&] { bytes = ReadCue(path); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "it waited";
    if (refusal.empty()) {
      EXPECT_EQ(said, "");
      if (c.size == SIZE_MAX) {
        EXPECT_GT(bytes.size(), 0u);
      } else {
        EXPECT_EQ(bytes.size(), c.size);
      }
      // Picks out the game's cue by its size to compare the contents as well. A new row of the
      // same size would be compared with the cue too.
      if (c.size == cue.size()) {
        EXPECT_EQ(bytes, Unsigned(cue));
      }
    } else if (refusal == "open") {
      // For the row without a path the expected message ends right after "open ", with the
      // trailing blank kept.
      EXPECT_EQ(said, couldNot + path);
    } else {
      EXPECT_EQ(said, "Cannot play " + path + ": larger than a sound cue may be (16 MiB)");
    }
  }
}

// A cue file cut short after it was opened (the player replacing it, a share losing it): reading it ends
// where it now ends, with what it still holds, whether a read starts before the cut or past it; it never
// waits on bytes that will not come.
TEST(CueFileReadTest, AFileCutShortAfterItWasOpenedEndsItsReadingAtTheCut) {
  struct Case {
    const char* name;
    std::uint64_t at;
    std::size_t count;
    std::size_t expected;
  };
  constexpr std::size_t kWhole = 64 * 1024;
  constexpr std::size_t kCut = 1000;
  const Case cases[] = {
      {"a read across the cut", 0, kWhole, kCut},
      {"a read ending at the cut", 500, 500, 500},
      {"a read starting at the cut", kCut, 100, 0},
      {"a read past the cut", 5000, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.path + "/cue.wav";
    WriteBytes(path, Bytes(kWhole, 'x'));
    const CueFile cue(path);
    ASSERT_EQ(cue.Size(), kWhole);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kCut)), 0);
    // Read on a thread of its own, so that a reading that never ends fails the case instead of the run.
    auto got = std::make_shared<std::promise<std::size_t>>();
    std::future<std::size_t> answer = got->get_future();
    std::thread([&cue, c, got] {
      std::vector<std::uint8_t> out(c.count);
      got->set_value(cue.ReadAt(c.at, out.data(), out.size()));
    }).detach();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the reading never ended";
    EXPECT_EQ(answer.get(), c.expected);
  }
}

TEST(CueFileReadTest, AFileBelowAPathLongerThanPathMaxIsReadFolderByFolder) {
  TempFolder top;
  const Bytes cue = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo00.wav");
  const DeepFolder deep(top.path);
  const std::string path = deep.Write(cue);
  ASSERT_FALSE(path.empty());
  // Proves that the kernel refuses the path as a whole; otherwise the read below would show
  // nothing special. The next line needs errno as this call left it.
  ASSERT_EQ(access(path.c_str(), R_OK), -1) << "the path is not too long here";
  ASSERT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(ReadCue(path), Unsigned(cue));
  // The added letter names a missing file in the same deepest folder, so the refusal comes from
  // the last step and must still quote the whole path.
  EXPECT_EQ(Refusal([&] { ReadCue(path + "x"); }), "Couldn't open " + path + "x");
}

}  // namespace
