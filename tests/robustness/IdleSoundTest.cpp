// The audio device is open only while a cue is loaded or sounding: an idle game keeps no sound thread awake.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/GameFixture.h"

namespace {

// Polls for up to ten seconds, which a loaded machine needs at most for a cue of a second to end.
bool Eventually(const std::function<bool()>& holds) {
  for (int i = 0; i < 1000; ++i) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return holds();
}

TEST(IdleSoundTest, TheDeviceIsClosedWhenNoCueSoundsAndOpenedForEachCue) {
  PrepareSoundOutput();
  ASSERT_TRUE(Eventually([] { return !SoundOutputOpen(); })) << "the device stays open before any cue";
  Game game(ORVEX_ASSETS_DIR, {0.5, 0.5}, MakeMixerSoundDevice());
  bool first = true;
  for (const Cue& cue : kCues) {
    SCOPED_TRACE(cue.file);
    const std::vector<ReportedError> reported = TouchDownInTurn(game, cue, first);
    ASSERT_TRUE(reported.empty()) << reported.front().message;
    EXPECT_TRUE(SoundOutputOpen()) << "the cue sounds on an open device";
    EXPECT_EQ(PlayingSoundCues(), 1);
    EXPECT_TRUE(Eventually([] { return PlayingSoundCues() == 0 && !SoundOutputOpen(); }))
        << "the device stays open after the cue has ended";
    EXPECT_TRUE(game.form().MediaPlayer1.IsOpen()) << "the player keeps its file until the next cue";
    ExpectResultScreen(game, cue);
    game.Key(VK_SPACE);
  }
}

}  // namespace
