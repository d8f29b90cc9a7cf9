// The audio device is open only while a cue is loaded or sounding: an idle game keeps no sound thread awake.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/Bytes.h"
#include "support/ChildProcess.h"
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

// Set in the child process that runs a case again with the library that holds up a cue's reads preloaded.
constexpr const char* kReadsHeldUp = "ORVEX_TEST_READS_HELD_UP";

// For a case that holds up a cue file's reads: outside the child that has the library preloaded
// (sound/stall_reads.cpp), the case runs again in such a child process of this test program; then this
// returns true here, where the case passes or fails with the child's run. In that child it returns false: the
// case goes on there.
bool RanAgainWithReadsHeldUp() {
  if (std::getenv(kReadsHeldUp) != nullptr) return false;
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The sanitizers' runtime wants to come first among the libraries; the preloaded one comes before it.
  const std::string asanOptions = (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  RanThisCaseAgainAndPassed(
      {{kReadsHeldUp, "1"}, {"LD_PRELOAD", ORVEX_STALL_READS_LIBRARY}, {"ASAN_OPTIONS", asanOptions}},
      "the case ran again in a child process with its cue's reads held up: ");
  return true;
}

// A cue cut short after the verdict opened it (the file replaced or truncated while it plays): what it still
// holds is heard, then its reading ends and so does the cue, leaving the device's thread free. The verdict
// has read the first piece of its samples; the reading past it is held up until the file is cut a fifth of a
// second further on, so that the cut lies in what is read while the cue plays.
TEST(IdleSoundTest, ACueCutShortWhileItPlaysEndsItsReading) {
  if (RanAgainWithReadsHeldUp()) return;
  PrepareSoundOutput();
  TempFolder folder;
  const std::string path = folder.path + "/tone.wav";
  const std::string held = folder.path + "/held";
  const std::string release = folder.path + "/release";
  // 3 s of 16-bit stereo at 44.1 kHz; the verdict's first piece of samples, 256 KiB, holds 1.49 s of it.
  WriteBytes(path, ToneWave(1, 2, 44100, 16));
  constexpr long kHeaderBytes = 44;
  constexpr long kFirstPieceFrames = (256 << 10) / 4;
  constexpr long kCutFrames = kFirstPieceFrames + 44100 / 5;
  setenv("ORVEX_STALL_FILE", path.c_str(), 1);
  setenv("ORVEX_STALL_FROM", std::to_string(kHeaderBytes + 4 * kFirstPieceFrames).c_str(), 1);
  setenv("ORVEX_STALL_SEEN", held.c_str(), 1);
  setenv("ORVEX_STALL_RELEASE", release.c_str(), 1);
  auto device = MakeMixerSoundDevice();
  device->Load(path);
  ASSERT_TRUE(Eventually([&] { return access(held.c_str(), F_OK) == 0; }))
      << "the reading past the verdict's first piece was never held up";
  ASSERT_EQ(truncate(path.c_str(), kHeaderBytes + 4 * kCutFrames), 0);
  WriteBytes(release, {});
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  loudSamples = 0;
  Mix_SetPostMix(CountLoudSamples, nullptr);
  ASSERT_TRUE(device->Start());
  // Up to a tenth of a second short of the cut, at the device's rate.
  const long heard = (kCutFrames - 44100 / 10) * rate / 44100 * channels;
  EXPECT_TRUE(Eventually([&] { return loudSamples.load() >= heard; }))
      << "what the file still holds was not heard: " << loudSamples.load() << " loud samples";
  if (!Eventually([] { return PlayingSoundCues() == 0; })) {
    static_cast<void>(device.release());  // its reading holds the device's thread: unloading would wait on it
    FAIL() << "the cue never ends";
  }
  // Past the cut, up to a tenth of a second beyond it, nothing more of the tone was heard.
  EXPECT_LT(loudSamples.load(), (kCutFrames + 44100 / 10) * rate / 44100 * channels)
      << "more than the file still holds was heard";
  Mix_SetPostMix(nullptr, nullptr);
  device->Unload();
}

}  // namespace
