// The cue file's reader and checker on their own: what each takes and what each refuses, in its exact words.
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
#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace {

std::vector<std::uint8_t> Unsigned(const Bytes& b) {
  return {b.begin(), b.end()};
}

// What the reader or the checker said: "" when it took the file, the error's message when it refused it.
template <class Call>
std::string Refusal(Call&& call) {
  try {
    call();
    return "";
  } catch (const EMCIDeviceError& error) {
    return error.Message();
  }
}

// A folder inside `top` whose path is longer than PATH_MAX, made and removed a step at a time (no call
// takes its whole path).
class DeepFolder {
 public:
  explicit DeepFolder(const std::string& top) : path_(top) {
    folders_.push_back(open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (folders_.back() >= 0 && path_.size() <= PATH_MAX + 100) {
      if (mkdirat(folders_.back(), kStep.c_str(), 0755) != 0) break;
      folders_.push_back(openat(folders_.back(), kStep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      path_ += "/" + kStep;
    }
  }
  ~DeepFolder() {
    unlinkat(folders_.back(), kFile, 0);
    for (std::size_t i = folders_.size() - 1; i > 0; --i) {
      close(folders_[i]);
      unlinkat(folders_[i - 1], kStep.c_str(), AT_REMOVEDIR);
    }
    close(folders_.front());
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // Writes the file in the deepest folder and gives its full path; empty when it could not.
  std::string Write(const Bytes& bytes) const {
    if (path_.size() <= PATH_MAX) return "";
    const int fd = openat(folders_.back(), kFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "";
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    close(fd);
    return n == static_cast<ssize_t>(bytes.size()) ? path_ + "/" + kFile : "";
  }

 private:
  inline static const std::string kStep = std::string(200, 'd');
  static constexpr const char* kFile = "cue.wav";
  std::string path_;
  std::vector<int> folders_;  // each folder from the top down, open
};

TEST(CueFileReadTest, TakesARegularFileOfAtMostTheLimitAndRefusesEverythingElseUnread) {
  const Bytes cue = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
  struct Case {
    const char* name;
    // Puts the case's file in place at `path` and gives the path to read (`path` unless it needs another).
    std::function<std::string(const std::string& path, const std::string& folder)> make;
    const char* refusal;  // the message after the path, "" when the file is read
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
         EXPECT_EQ(truncate(p.c_str(), off_t{100} << 30), 0);
         return p;
       },
       "larger", 0},
      {"a file of the system's that says it is empty and holds kilobytes",
       [](const std::string& p, const std::string&) {
         EXPECT_EQ(symlink("/proc/self/maps", p.c_str()), 0);
         return p;
       },
       "", SIZE_MAX},
      {"no path", [](const std::string&, const std::string&) { return std::string(); }, "open", 0},
      {"a missing file", [](const std::string& p, const std::string&) { return p; }, "open", 0},
      {"a folder", [](const std::string&, const std::string& folder) { return folder; }, "open", 0},
      {"a FIFO, never waited on",
       [](const std::string& p, const std::string&) {
         EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
         return p;
       },
       "open", 0},
      {"a link to /dev/zero",
       [](const std::string& p, const std::string&) {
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
    TempFolder folder;
    const std::string path = c.make(folder.path + "/cue.wav", folder.path);
    const std::string refusal = c.refusal;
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
      if (c.size == cue.size()) {
        EXPECT_EQ(bytes, Unsigned(cue));
      }
    } else if (refusal == "open") {
      EXPECT_EQ(said, couldNot + path);
    } else {
      EXPECT_EQ(said, "Cannot play " + path + ": larger than a sound cue may be (16 MiB)");
    }
  }
}

// A cue file cut short after it was opened (the player replacing it, a share losing it): reading it ends where
// it now ends, with what it still holds, whether a read starts before the cut or past it; it never waits on
// bytes that will not come.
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
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the reading never ended";
    EXPECT_EQ(answer.get(), c.expected);
  }
}

TEST(CueFileReadTest, AFileBelowAPathLongerThanPathMaxIsReadFolderByFolder) {
  TempFolder top;
  const Bytes cue = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo00.wav");
  const DeepFolder deep(top.path);
  const std::string path = deep.Write(cue);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(access(path.c_str(), R_OK), -1) << "the path is not too long here";
  ASSERT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(ReadCue(path), Unsigned(cue));
  EXPECT_EQ(Refusal([&] { ReadCue(path + "x"); }), "Couldn't open " + path + "x");
}

// A wave of `wave` with its format tag (offset 20) replaced.
Bytes WithFormatTag(Bytes wave, std::uint16_t tag) {
  PutLe16(wave, 20, tag);
  return wave;
}

// The game's cue with a chunk of `length` bytes (padded to even) put before its data chunk.
Bytes WithChunkBeforeData(const char* id, std::uint32_t length) {
  Bytes b = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
  Bytes chunk(id, id + 4);
  chunk.resize(8 + length + (length & 1), 0);
  PutLe32(chunk, 4, length);
  b.insert(b.begin() + 36, chunk.begin(), chunk.end());
  PutLe32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

TEST(CueFileCheckTest, TakesAShortWaveAndRefusesEveryOtherFileInItsOwnWords) {
  const std::string assets = ORVEX_ASSETS_DIR;
  const Bytes cue = ReadBytes(assets + "/rudo02.wav");
  const auto patched = [&cue](const std::function<void(Bytes&)>& patch) {
    Bytes b = cue;
    patch(b);
    return b;
  };
  Bytes secondFormat = cue;
  secondFormat.insert(secondFormat.begin() + 36, cue.begin() + 12, cue.begin() + 36);
  PutLe32(secondFormat, 4, static_cast<std::uint32_t>(secondFormat.size() - 8));
  const Bytes headerOnly(cue.begin(), cue.begin() + 36);  // RIFF, WAVE and the format: no data chunk
  const Bytes dataFirst = [&] {
    Bytes b(cue.begin(), cue.begin() + 12);
    b.insert(b.end(), cue.begin() + 36, cue.end());
    b.insert(b.end(), cue.begin() + 12, cue.begin() + 36);
    return b;
  }();

  const std::string notWave = "not a wave file";
  const std::string badFormat = "not a sound format a cue can have";
  const std::string tooLong = "longer than a sound cue may be (120 seconds)";
  const std::string decodesLarger = "larger than a sound cue may be once decoded (1 MiB)";
  // The most frames of a mono cue at `rate` within the length limit.
  const auto most = [](std::uint32_t rate) { return static_cast<std::uint64_t>(kMostCueSeconds * rate); };
  const std::string claimsMore = "its header claims more sound than the file holds";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string refusal;  // after "Cannot play PATH: "; empty when the wave is taken
  };
  const Case cases[] = {
      {"the landing cue", ReadBytes(assets + "/rudo00.wav"), ""},
      {"the hard landing cue", ReadBytes(assets + "/rudo01.wav"), ""},
      {"the lost ship's cue", cue, ""},
      {"four seconds", MakeWave(1, 22050, 16, 4 * 22050), ""},
      {"five seconds at 22050 Hz mono (220 kB)", MakeWave(1, 22050, 16, 5 * 22050), ""},
      {"three seconds at 96 kHz stereo (1.15 MB)", MakeWave(2, 96000, 16, 3 * 96000), ""},
      {"a minute at 44.1 kHz stereo (10.6 MB)", MakeWave(2, 44100, 16, 60 * 44100), ""},
      {"the longest, at 8 kHz", MakeWave(1, 8000, 8, most(8000)), ""},
      {"24-bit stereo at 96 kHz, read as it plays, far more than the decoded limit",
       MakeWave(2, 96000, 24, 8 * kMostCueDecodedBytes / 6), ""},
      {"64-bit float, decoded first: as much as the decoded limit",
       WithFormatTag(MakeWave(1, 44100, 64, kMostCueDecodedBytes / 4), 0x0003), ""},
      {"eight channels at 384000 Hz", MakeWave(8, 384000, 8, 100), ""},
      {"a chunk of odd length before the data, padded", WithChunkBeforeData("LIST", 3), ""},
      {"no data chunk (the sound system refuses it)", headerOnly, ""},
      {"zero bits a sample (the sound system refuses it)", MakeWave(1, 22050, 0, 100), ""},
      {"data claiming what the file holds", MakeWave(1, 22050, 8, 1000), ""},

      {"nothing", {}, notWave},
      {"text", Bytes{'n', 'o', 'i', 's', 'e'}, notWave},
      {"RIFF but not WAVE", patched([](Bytes& b) { b[8] = 'A'; }), notWave},
      {"a second format before the data", secondFormat, notWave},
      {"a format chunk shorter than 16 bytes", patched([](Bytes& b) { PutLe32(b, 16, 14); }), notWave},
      {"a format chunk cut by the end of the file", Bytes(cue.begin(), cue.begin() + 30), notWave},
      {"the data before the format", dataFirst, notWave},
      {"no channels", MakeWave(0, 22050, 8, 100), badFormat},
      {"nine channels", MakeWave(9, 22050, 8, 100), badFormat},
      {"a rate of 0", MakeWave(1, 0, 8, 100), badFormat},
      {"a rate of 384001 Hz", MakeWave(1, 384001, 8, 100), badFormat},
      {"the longest and a frame", MakeWave(1, 8000, 8, most(8000) + 1), tooLong},
      {"64-bit float, decoded first: a frame more than the decoded limit",
       WithFormatTag(MakeWave(1, 44100, 64, kMostCueDecodedBytes / 4 + 1), 0x0003), decodesLarger},
      {"ten kilobytes at 1 Hz", MakeWave(1, 1, 8, 10000), tooLong},
      // 16 bits a sample at 2 kHz are 30 s as PCM, but ADPCM decodes each 4 bits into a sample: 120 s
      {"as PCM, 30 s and a frame", WithFormatTag(MakeWave(1, 2000, 16, 60001), 0x0001), ""},
      {"as ADPCM, the longest and more", WithFormatTag(MakeWave(1, 2000, 16, 60001), 0x0002), tooLong},
      {"as IMA ADPCM, the longest and more", WithFormatTag(MakeWave(1, 2000, 16, 60001), 0x0011), tooLong},
      // ADPCM decodes 4 bits into 16: a quarter of the decoded limit, at eight channels and 384 kHz
      {"as ADPCM, decoding to a frame more than the decoded limit",
       WithFormatTag(MakeWave(8, 384000, 16, (kMostCueDecodedBytes / 4) / 16 + 1), 0x0002), decodesLarger},
      {"as ADPCM, decoding to the decoded limit",
       WithFormatTag(MakeWave(8, 384000, 16, (kMostCueDecodedBytes / 4) / 16), 0x0002), ""},
      {"data claiming a byte more than the file holds",
       patched([&](Bytes& b) { PutLe32(b, 40, static_cast<std::uint32_t>(b.size() - 44 + 1)); }), claimsMore},
      {"data claiming 4 GiB", patched([](Bytes& b) { PutLe32(b, 40, 0xFFFFFFF0u); }), claimsMore},
      {"a header alone claiming its frames", MakeWave(1, 22050, 8, 1000, true), claimsMore},
  };
  const std::string path = "/somewhere/cue.wav";
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Unsigned(c.bytes);
    const std::string said = Refusal([&] { CheckWave(bytes, path); });
    EXPECT_EQ(said, c.refusal.empty() ? "" : "Cannot play " + path + ": " + c.refusal) << c.name;
  }
}

}  // namespace
