// The audio device is open only while a cue is loaded or sounding: an idle game keeps no sound thread awake.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <unistd.h>

#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/Bytes.h"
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

std::atomic<int> loudSamples{0};

// Called by the mixer with every buffer it sends to the device: counts the loud 16-bit samples in it.
void CountLoudSamples(void* /*udata*/, Uint8* stream, int length) {
  int loud = 0;
  for (int i = 0; i + 1 < length; i += 2) {
    const auto sample = static_cast<std::int16_t>(stream[i] | (stream[i + 1] << 8));
    if (std::abs(sample) > 4000) ++loud;
  }
  loudSamples += loud;
}

// A tone of 3 s in a wave of the format, loud enough to tell from silence after any conversion.
Bytes ToneWave(std::uint16_t tag, int channels, std::uint32_t rate, int bits) {
  Bytes wave = MakeWave(channels, rate, bits, 3 * rate);
  PutLe16(wave, 20, tag);
  const std::size_t size = static_cast<std::size_t>(bits / 8);
  for (std::size_t at = 44; at + size <= wave.size(); at += size) {
    const bool high = ((at - 44) / size / 400) % 2 != 0;
    std::uint32_t v = 0;
    if (tag == 3) {
      const float f = high ? 0.25f : -0.25f;
      std::memcpy(&v, &f, 4);
    } else if (bits == 8) {
      v = high ? 128 + 32 : 128 - 32;
    } else {
      v = static_cast<std::uint32_t>((high ? 8000 : -8000) * (1 << (bits - 16)));
    }
    for (std::size_t b = 0; b < size; ++b) wave[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  return wave;
}

// A cue at another rate and channel count than the device's is converted as it plays, from each plain format:
// its sound, not the silence it stands in for, reaches the device.
TEST(IdleSoundTest, ACueAtAnotherRateReachesTheDeviceAsItsSound) {
  struct Case {
    const char* name;
    std::uint16_t tag;
    int channels;
    std::uint32_t rate;
    int bits;
  };
  for (const Case& c :
       {Case{"16-bit stereo at 96 kHz", 1, 2, 96000, 16}, Case{"24-bit stereo at 48 kHz", 1, 2, 48000, 24},
        Case{"32-bit mono at 44.1 kHz", 1, 1, 44100, 32}, Case{"8-bit mono at 8 kHz", 1, 1, 8000, 8},
        Case{"float stereo at 32 kHz", 3, 2, 32000, 32}}) {
    SCOPED_TRACE(c.name);
    PrepareSoundOutput();
    TempFolder folder;
    const std::string path = folder.path + "/tone.wav";
    WriteBytes(path, ToneWave(c.tag, c.channels, c.rate, c.bits));
    const auto device = MakeMixerSoundDevice();
    device->Load(path);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16LSB);
    loudSamples = 0;
    Mix_SetPostMix(CountLoudSamples, nullptr);
    ASSERT_TRUE(device->Start());
    // A tenth of a second of the tone at the device's rate.
    const int enough = rate * channels / 10;
    EXPECT_TRUE(Eventually([&] { return loudSamples.load() >= enough; }))
        << loudSamples.load() << " loud samples reached the device";
    Mix_SetPostMix(nullptr, nullptr);
    device->Unload();
  }
}

// A cue cut short after the verdict opened it (the file replaced or truncated while it plays): what it still
// holds is heard, then its reading ends and so does the cue, leaving the device's thread free.
TEST(IdleSoundTest, ACueCutShortWhileItPlaysEndsItsReading) {
  PrepareSoundOutput();
  TempFolder folder;
  const std::string path = folder.path + "/tone.wav";
  WriteBytes(path, ToneWave(1, 1, 44100, 16));
  auto device = MakeMixerSoundDevice();
  device->Load(path);
  // The header and a fifth of a second of the tone are left.
  ASSERT_EQ(truncate(path.c_str(), 44 + 2 * 44100 / 5), 0);
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  loudSamples = 0;
  Mix_SetPostMix(CountLoudSamples, nullptr);
  ASSERT_TRUE(device->Start());
  EXPECT_TRUE(Eventually([&] { return loudSamples.load() >= rate * channels / 10; }))
      << "what the file still holds was not heard: " << loudSamples.load() << " loud samples";
  if (!Eventually([] { return PlayingSoundCues() == 0; })) {
    static_cast<void>(device.release());  // its reading holds the device's thread: unloading would wait on it
    FAIL() << "the cue never ends";
  }
  Mix_SetPostMix(nullptr, nullptr);
  device->Unload();
}

}  // namespace
