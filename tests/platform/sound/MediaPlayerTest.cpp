// The media player's open/close discipline, and the machine's sound system reading real wave files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Exceptions.h"
#include "platform/sound/MixerSoundDevice.h"
#include "platform/sound/TMediaPlayer.h"
#include "support/GameFixture.h"

namespace {

// The test never closes the first file itself, so the unload logged between the first start and
// the second load has to come from the second Open.
TEST(MediaPlayerTest, OpenClosesThePreviousFileAndPlayStarts) {
  auto log = std::make_shared<SoundLog>();
  TMediaPlayer player(std::make_unique<RecordingSound>(log));
  player.FileName = "/a.wav";
  player.Open();
  player.Play();
  player.FileName = "/b.wav";
  player.Open();
  player.Play();
  EXPECT_EQ(log->calls, (std::vector<std::string>{"load /a.wav", "start", "unload", "load /b.wav", "start"}));
}

TEST(MediaPlayerTest, AFileThatCannotBeOpenedLeavesNothingOpen) {
  auto log = std::make_shared<SoundLog>();
  log->unreadable.insert("/broken.wav");
  TMediaPlayer player(std::make_unique<RecordingSound>(log));
  player.FileName = "/broken.wav";
  EXPECT_THROW(player.Open(), EMCIDeviceError);
  EXPECT_FALSE(player.IsOpen());
  player.Play();  // nothing to play: silently nothing
  // The failed load is logged, but no start or unload may follow it, since nothing was loaded.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"load /broken.wav"}));
}

TEST(MixerSoundDeviceTest, PlaysTheGamesCuesAndRefusesBadFilesWithTheMixersText) {
  TempFolder folder;
  const std::string notWave = folder.path + "/noise.wav";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the player reads it.
  std::ofstream(notWave) << "not a wave file";
  TMediaPlayer player(MakeMixerSoundDevice());
  for (const char* cue : {"rudo00.wav", "rudo01.wav", "rudo02.wav"}) {
    player.FileName = std::string(ORVEX_ASSETS_DIR) + "/" + cue;
    EXPECT_NO_THROW(player.Open()) << cue;
    EXPECT_NO_THROW(player.Play()) << cue;
  }
  for (const std::string& bad : {folder.path + "/missing.wav", notWave, folder.path}) {
    player.FileName = bad;
    try {
      player.Open();
      ADD_FAILURE() << bad << " opened";
    } catch (const EMCIDeviceError& e) {
      EXPECT_FALSE(e.Message().empty()) << bad;
      // Only the missing file's message must name its path; for the other two any text will do.
      if (bad.ends_with("missing.wav")) {
        EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
      }
    }
    // On the first pass rudo02.wav is still open from the loop above, so a refused file must also
    // leave the previous one closed.
    EXPECT_FALSE(player.IsOpen());
  }
}

}  // namespace
