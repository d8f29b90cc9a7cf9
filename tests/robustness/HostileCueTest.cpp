// Sound cues a hostile environment puts in place: devices, FIFOs, huge and endless sounds. Each is refused
// before it is read whole or decoded, the verdict comes, the result screen is drawn and memory stays bounded;
// and the cue guard's limits, each tried on either side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sound/CueFile.h"
#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/BadFiles.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

// A PCM wave (see MakeWave), or only its header claiming the frames (`sparse`, the file then made that long
// with a hole).
void WriteWave(const std::string& path, int channels, std::uint32_t rate, int bits, std::uint64_t frames,
               bool sparse = false) {
  WriteBytes(path, MakeWave(channels, rate, bits, frames, sparse));
  if (sparse) {
    const std::uint64_t data =
        frames * static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(bits / 8);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(44 + data)), 0);
  }
}

struct HostileCue {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// One MIDI note held for 2^28 ticks: 44 bytes that a synthesiser would play for days.
void WriteEndlessMidi(const std::string& path) {
  const unsigned char midi[] = {'M',  'T',  'h',  'd',  0,    0,    0,  6,  0, 0,    0,  1,   0, 96,  //
                                'M',  'T',  'r',  'k',  0,    0,    0,  22, 0, 0x90, 60, 100,  // note on
                                0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 60, 0,  // 2^28 ticks, note off
                                0,    0xFF, 0x2F, 0,    0,    0,    0,  0,  0, 0};
  WriteBytes(path, Bytes(std::begin(midi), std::end(midi)));
}

const HostileCue kHostileCues[] = {
    {"LinkToDevZero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    {"LinkToDevUrandom", [](const std::string& p) { ASSERT_EQ(symlink("/dev/urandom", p.c_str()), 0); }},
    {"LinkToAFileOfTheSystemSayingItIsEmpty",  // /proc files are regular, of size 0, and hold kilobytes
     [](const std::string& p) { ASSERT_EQ(symlink("/proc/self/maps", p.c_str()), 0); }},
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"SparseFileOf100GB",
     [](const std::string& p) {
       WriteBytes(p, ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav"));
       ASSERT_EQ(truncate(p.c_str(), off_t{100} << 30), 0);
     }},
    {"TwoHoursAt48kHzStereo",  // a valid wave of 1.4 GB, its samples a hole in the file
     [](const std::string& p) { WriteWave(p, 2, 48000, 16, std::uint64_t{48000} * 7200, true); }},
    {"TenKilobytesAt1Hz", [](const std::string& p) { WriteWave(p, 1, 1, 8, 10000); }},
    {"AByteOverTheLargestFileAt384kHz",  // 44 s, within the length
     [](const std::string& p) { WriteWave(p, 1, 384000, 8, kMostCueBytes - 44 + 1); }},
    {"AFrameOverTheLongestAt8kHz",
     [](const std::string& p) {
       WriteWave(p, 1, 8000, 8, static_cast<std::uint64_t>(kMostCueSeconds * 8000) + 1);
     }},
    {"SixteenMegabytesOfAdpcmDecodingInto64MiB",
     [](const std::string& p) {
       Bytes b = MakeWave(8, 384000, 16, (kMostCueBytes - 44) / 16);
       PutLe16(b, 20, 0x0011);
       WriteBytes(p, b);
     }},
    {"EndlessMidiNamedWav", WriteEndlessMidi},
    {"OneHundredThirtySixChannels", [](const std::string& p) { WriteWave(p, 136, 22050, 8, 100); }},
    {"NoChannels", [](const std::string& p) { WriteWave(p, 0, 22050, 8, 100); }},
    {"ASecondFormatBeforeItsData",  // the loader of Debian 13's sound system frees memory twice on this one
     [](const std::string& p) {
       Bytes b = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
       const Bytes format(b.begin() + 12, b.begin() + 36);
       b.insert(b.begin() + 36, format.begin(), format.end());
       PutLe32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
       WriteBytes(p, b);
     }},
    {"ClaimsFourGigabytesOfData",
     [](const std::string& p) {
       Bytes b = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
       PutLe32(b, 40, 0xFFFFFFF0u);
       WriteBytes(p, b);
     }},
};

void PrintTo(const HostileCue& cue, std::ostream* os) {
  *os << cue.name;
}

class HostileCueTest : public ::testing::TestWithParam<HostileCue> {};

TEST_P(HostileCueTest, TheVerdictComesTheResultIsDrawnAndMemoryStaysBounded) {
  const Cue& cue = kCues[2];  // the lost ship's cue
  TempFolder folder;
  folder.CopyAssets({cue.file});
  const std::string path = folder.path + "/" + cue.file;
  GetParam().make(path);
  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  ASSERT_TRUE(game.createErrors.empty());
  const std::int64_t before = ResidentBytes();

  const std::vector<ReportedError> reported = TouchDownWithSound(game, cue.touchdown);
  ASSERT_EQ(reported.size(), 1u) << "the cue is reported once";
  EXPECT_TRUE(reported[0].isDeviceError) << reported[0].type;
  EXPECT_NE(reported[0].message.find(path), std::string::npos) << "names the file: " << reported[0].message;
  EXPECT_FALSE(game.form().MediaPlayer1.IsOpen());
  ExpectResultScreen(game, cue);
  EXPECT_LT(ResidentBytes() - before, std::int64_t{32} << 20) << "resident memory grew";
  ExpectNextGameStarts(game);
}

std::string CaseName(const ::testing::TestParamInfo<HostileCue>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfTheLostShipsCue, HostileCueTest, ::testing::ValuesIn(kHostileCues),
                         CaseName);

// The longest and largest cues still allowed play without a report: the limits refuse only what exceeds them.
TEST(HostileCueLimitTest, CuesJustWithinTheLimitsPlay) {
  struct Case {
    const char* name;
    int channels;
    std::uint32_t rate;
    int bits;
    std::uint64_t frames;
  };
  const auto longest = static_cast<std::uint64_t>(kMostCueSeconds * 8000);
  for (const Case& c :
       {Case{"four seconds at 48 kHz stereo", 2, 48000, 16, 4 * 48000},
        Case{"1 MiB of 16-bit stereo at 96 kHz", 2, 96000, 16, ((1u << 20) - 44) / 4},
        Case{"four seconds of 8-bit mono at 22050 Hz", 1, 22050, 8, 4 * 22050},
        Case{"five seconds of 16-bit mono at 22050 Hz (220 kB)", 1, 22050, 16, 5 * 22050},
        Case{"three seconds of 16-bit stereo at 96 kHz (1.15 MB)", 2, 96000, 16, 3 * 96000},
        Case{"1 MiB of 8-bit mono at 22050 Hz (47 s)", 1, 22050, 8, (1u << 20) - 44},
        Case{"the longest, at 8 kHz", 1, 8000, 8, longest},
        Case{"the largest file, 8-bit mono at 384 kHz (44 s)", 1, 384000, 8, kMostCueBytes - 44}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.CopyAssets({"rudo02.wav"});
    WriteWave(folder.path + "/rudo02.wav", c.channels, c.rate, c.bits, c.frames);
    Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
    const std::vector<ReportedError> reported = TouchDownWithSound(game, kCues[2].touchdown);
    EXPECT_TRUE(reported.empty()) << reported.front().message;
    EXPECT_TRUE(game.form().MediaPlayer1.IsOpen());
    ExpectResultScreen(game, kCues[2]);
  }
}

// Each limit of the cue guard, just past it and just at it. Past it the guard refuses the cue in its own
// words, naming the file, before the sound system reads it; at it the cue plays.
TEST(CueGuardTest, EachLimitRefusesACueJustPastItNamingTheFileAndLetsOneJustAtItPlay) {
  constexpr std::uint64_t kMostBytes = kMostCueBytes;
  const auto longest = static_cast<std::uint64_t>(kMostCueSeconds * 8000);
  // The data chunk's length claimed a few bytes longer than the samples the file holds.
  const auto claiming = [](std::uint32_t more) {
    Bytes b = MakeWave(1, 22050, 8, 1000);
    PutLe32(b, 40, 1000 + more);
    return b;
  };
  struct Case {
    const char* name;
    Bytes wave;
    const char* refusal;  // none: it plays
  };
  const Case cases[] = {
      // 8-bit mono at 384 kHz: the largest file plays for 44 s, within the time limit
      {"one byte over the largest file", MakeWave(1, 384000, 8, kMostBytes - 44 + 1),
       "larger than a sound cue may be (16 MiB)"},
      {"the largest file", MakeWave(1, 384000, 8, kMostBytes - 44), nullptr},
      // 20 s of 8 channels of 32-bit samples at 48 kHz: 29 MiB, far within the time limit
      {"a file of 29 MiB within the time limit", MakeWave(8, 48000, 32, 20 * 48000),
       "larger than a sound cue may be (16 MiB)"},
      {"a rate of 384001 Hz", MakeWave(1, 384001, 8, 1000), "not a sound format a cue can have"},
      {"a rate of 384000 Hz", MakeWave(1, 384000, 8, 1000), nullptr},
      {"nine channels", MakeWave(9, 22050, 8, 100), "not a sound format a cue can have"},
      {"eight channels", MakeWave(8, 22050, 8, 100), nullptr},
      {"the longest and a frame", MakeWave(1, 8000, 8, longest + 1),
       "longer than a sound cue may be (120 seconds)"},
      {"the longest", MakeWave(1, 8000, 8, longest), nullptr},
      {"data claiming a byte more than the file holds", claiming(1),
       "its header claims more sound than the file holds"},
      {"data claiming four bytes more than the file holds", claiming(4),
       "its header claims more sound than the file holds"},
      {"data claiming what the file holds", claiming(0), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.CopyAssets({kCues[2].file});
    const std::string path = folder.path + "/" + kCues[2].file;
    WriteBytes(path, c.wave);
    Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
    ASSERT_TRUE(game.createErrors.empty());
    const std::vector<ReportedError> reported = TouchDownWithSound(game, kCues[2].touchdown);
    if (c.refusal) {
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_TRUE(reported[0].isDeviceError) << reported[0].type;
      EXPECT_EQ(reported[0].message, "Cannot play " + path + ": " + c.refusal);
      EXPECT_FALSE(game.form().MediaPlayer1.IsOpen());
    } else {
      EXPECT_TRUE(reported.empty()) << reported.front().message;
      EXPECT_TRUE(game.form().MediaPlayer1.IsOpen());
    }
    ExpectResultScreen(game, kCues[2]);
  }
}

// Started in a folder whose path is longer than the system takes in one call: the cues are still found.
TEST(LongStartFolderTest, TheCuesAreFoundBelowAPathLongerThanPathMax) {
  TempFolder top;
  const int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(back, 0);
  ASSERT_EQ(chdir(top.path.c_str()), 0);
  const std::string step(200, 'd');
  while (fs::current_path().string().size() <= PATH_MAX + 100) {
    ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  for (const auto& entry : fs::directory_iterator(ORVEX_ASSETS_DIR))
    WriteBytes(entry.path().filename().string(), ReadBytes(entry.path().string()));
  const std::string deep = fs::current_path().string();
  ASSERT_EQ(access((deep + "/rudo00.wav").c_str(), R_OK), -1) << "the path is not too long here";
  ASSERT_EQ(errno, ENAMETOOLONG);

  int depth = 0;
  for (std::string at = deep; at != top.path; at = fs::path(at).parent_path().string()) ++depth;
  {
    Game game(".", {0.5, 0.5}, MakeMixerSoundDevice());
    ASSERT_TRUE(game.createErrors.empty());
    EXPECT_EQ(game.state().StartDir, deep);
    bool first = true;
    for (const Cue& cue : kCues) {
      SCOPED_TRACE(cue.file);
      const std::vector<ReportedError> reported = TouchDownInTurn(game, cue, first);
      EXPECT_TRUE(reported.empty()) << reported.front().message;
      EXPECT_TRUE(game.form().MediaPlayer1.IsOpen());
      ExpectResultScreen(game, cue);
      game.Key(VK_SPACE);
    }
  }
  // The temporary folder's removal goes by full paths: the deep part is removed here, a step at a time.
  for (const auto& entry : fs::directory_iterator(ORVEX_ASSETS_DIR)) unlink(entry.path().filename().c_str());
  for (; depth > 0; --depth) {
    ASSERT_EQ(chdir(".."), 0);
    rmdir(step.c_str());
  }
  ASSERT_EQ(fchdir(back), 0);
  close(back);
}

}  // namespace
