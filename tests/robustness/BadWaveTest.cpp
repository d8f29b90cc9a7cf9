// Every sound cue replaced by every kind of broken file: the verdict reports it and still draws the result.
#include <gtest/gtest.h>

#include <tuple>
#include <typeinfo>

#include "platform/base/Exceptions.h"
#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/BadFiles.h"
#include "support/GameFixture.h"

namespace {

using WaveCase = std::tuple<std::size_t, std::size_t>;  // cue index, fault index

// Each parameter pairs an index into kCues with one into WaveFaults(), so the fixture keeps no
// state and each case builds its own folder and game.
class BadWaveTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(BadWaveTest, TheVerdictReportsTheCueAndStillDrawsTheResult) {
  const auto [cueIndex, faultIndex] = GetParam();
  const Cue& cue = kCues[cueIndex];
  const FileFault& fault = WaveFaults()[faultIndex];
  TempFolder folder;
  // When BreakInPlace returns false the case ends here, before a game is started.
  if (!BreakInPlace(folder, cue.file, fault)) return;

  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  ASSERT_TRUE(game.createErrors.empty());
  const std::vector<ReportedError> reported = TouchDownWithSound(game, cue.touchdown);

  // An ASSERT, not an EXPECT: the lines below read reported[0], which must not be reached with an
  // empty list.
  ASSERT_EQ(reported.size(), 1u) << "a broken cue is reported once";
  EXPECT_TRUE(reported[0].isDeviceError) << "reported as " << reported[0].type;
  EXPECT_NE(reported[0].message.find(cue.file), std::string::npos)
      << "names the file: " << reported[0].message;
  EXPECT_FALSE(game.form().MediaPlayer1.IsOpen());
  ExpectResultScreen(game, cue);
  ExpectNextGameStarts(game);
}

TEST_P(BadWaveTest, OtherCuesStillPlayAfterABrokenOne) {
  const auto [cueIndex, faultIndex] = GetParam();
  const Cue& broken = kCues[cueIndex];
  // The modulo wraps the last cue round to the first, so the index stays in range and, with more
  // than one cue, never picks the broken one again.
  const Cue& other = kCues[(cueIndex + 1) % std::size(kCues)];
  const FileFault& fault = WaveFaults()[faultIndex];
  TempFolder folder;
  if (!BreakInPlace(folder, broken.file, fault)) return;

  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  // The failure has to come first in this same game, so that the second landing uses a player that
  // has already met a broken file.
  ASSERT_EQ(TouchDownWithSound(game, broken.touchdown).size(), 1u);
  game.Key(VK_SPACE);
  const std::vector<ReportedError> reported = TouchDownAgain(game, other.touchdown);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(reported.empty()) << reported.front().message;
  EXPECT_TRUE(game.form().MediaPlayer1.IsOpen());
  ExpectResultScreen(game, other);
}

std::string CaseName(const ::testing::TestParamInfo<WaveCase>& info) {
  std::string file = kCues[std::get<0>(info.param)].file;
  // GoogleTest allows only letters, digits and underscores in these names, so the extension goes:
  // "rudo02.wav" becomes "rudo02", then an underscore and the fault's name.
  file = file.substr(0, file.find('.'));
  return file + "_" + WaveFaults()[std::get<1>(info.param)].name;
}

// Range leaves out its end value, so both indexes stay inside their lists.
INSTANTIATE_TEST_SUITE_P(EveryCueEveryFault, BadWaveTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kCues)),
                                            ::testing::Range<std::size_t>(0, WaveFaults().size())),
                         CaseName);

// The game's own cues, intact, open and play without a report: the broken ones above fail for their fault.
TEST(GoodWaveTest, TheGamesCuesPlayWithoutAReport) {
  for (const Cue& cue : kCues) {
    SCOPED_TRACE(cue.file);
    // A new game for each cue, so IsOpen() below cannot be true because of an earlier one.
    Game game(ORVEX_ASSETS_DIR, {0.5, 0.5}, MakeMixerSoundDevice());
    EXPECT_TRUE(TouchDownWithSound(game, cue.touchdown).empty());
    EXPECT_TRUE(game.form().MediaPlayer1.IsOpen());
    ExpectResultScreen(game, cue);
  }
}

// A header claiming 4 GiB of samples in a small file costs no more than the file: memory stays bounded.
TEST(GoodWaveTest, AWaveClaimingHugeDataLeavesResidentMemoryBounded) {
  TempFolder folder;
  folder.CopyAssets({"rudo02.wav"});
  Bytes claim = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav");
  // A plain 44-byte wave header keeps the length of its samples at offset 40; 0xFFFFFFF0 is 16
  // bytes short of 4 GiB.
  PutLe32(claim, 40, 0xFFFFFFF0u);
  WriteBytes(folder.path + "/rudo02.wav", claim);
  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  ASSERT_EQ(TouchDownWithSound(game, kCues[2].touchdown).size(), 1u);  // warms up the sound system
  // Measured after the first landing, so that one-time allocations don't count as growth.
  const std::int64_t before = ResidentBytes();
  for (int round = 0; round < 20; ++round) {
    game.Key(VK_SPACE);
    ASSERT_EQ(TouchDownAgain(game, kCues[2].touchdown).size(), 1u);
  }
  // 64 << 20 is 67108864 bytes; over 20 rounds that allows about 3.2 MiB each, so even a modest
  // leak per landing adds up to a failure.
  EXPECT_LT(ResidentBytes() - before, std::int64_t{64} << 20);
}

}  // namespace
