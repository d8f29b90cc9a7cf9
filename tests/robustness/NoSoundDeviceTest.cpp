// The game on a machine whose sound device cannot be opened: the cues stay silent and nothing is reported.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/GameFixture.h"

namespace {

// Needs SDL_AUDIODRIVER to name a driver that does not exist, so that opening the device fails the
// way it does on such a machine.
TEST(NoSoundDeviceTest, EveryVerdictDrawsSilentlyWithoutAReport) {
  PrepareSoundOutput();
  int frequency = 0;
  std::uint16_t format = 0;
  int channels = 0;
  // Mix_QuerySpec returns 0 while no device is open; with one open, the silence checked below
  // would prove nothing, so the test stops here.
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0)
      << "a sound device opened: this test runs with SDL_AUDIODRIVER=nosuchdriver";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  for (const Cue& cue : kCues) {
    SCOPED_TRACE(cue.file);
    Game game(ORVEX_ASSETS_DIR, {0.5, 0.5}, MakeMixerSoundDevice());
    const std::vector<ReportedError> reported = TouchDownWithSound(game, cue.touchdown);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(reported.empty()) << reported.front().message;
    EXPECT_TRUE(game.form().MediaPlayer1.IsOpen()) << "the cue's file was still read";
    EXPECT_EQ(Mix_Playing(-1), 0);
    ExpectResultScreen(game, cue);
    ExpectNextGameStarts(game);
  }
}

}  // namespace
