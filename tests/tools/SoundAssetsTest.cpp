// The committed sound effects: 16-bit mono PCM wave files at 22050 Hz, of the intended
// lengths, peaking near -3 dBFS without clipping, and fading in and out without clicks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/AssetFiles.h"

namespace {

using assettest::Wave;

// Each test parses its own copy of the file through here, so the tests share no state and can run
// in any order.
Wave loadSound(const std::string& name) {
  return assettest::parseWave(assettest::readBytes(assettest::committedAssetDir() / name));
}

struct SoundCase {
  std::string file;
  double shortest;  // seconds
  double longest;
};

const std::vector<SoundCase> kSounds{
    {"rudo00.wav", 1.3, 1.7},  // fanfare
    {"rudo01.wav", 0.6, 1.0},  // chime
    {"rudo02.wav", 1.0, 1.4},  // explosion
};

// Magnitude of the most negative 16-bit sample, so a peak this large is 0 dBFS.
constexpr double kFullScale = 32768.0;

// The sample is widened to int first because -32768 has no positive counterpart in 16 bits; here
// it gives 32768.
int magnitude(std::int16_t s) {
  return std::abs(static_cast<int>(s));
}

// The range is half-open and its end is clamped to the sample count. An empty range gives 0.
int loudest(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to && i < samples.size(); ++i) {
    peak = std::max(peak, magnitude(samples[i]));
  }
  return peak;
}

void PrintTo(const SoundCase& c, std::ostream* os) {
  *os << c.file << " " << c.shortest << "-" << c.longest << " s";
}

class SoundFile : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, HeadersDescribe16BitMonoPcmAt22050Hz) {
  const Wave wav = loadSound(GetParam().file);
  EXPECT_EQ(wav.riff, "RIFF");
  EXPECT_EQ(wav.wave, "WAVE");
  // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
  EXPECT_EQ(wav.riffSizeField, wav.fileSize - 8);
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sampleRate, 22050U);
  EXPECT_EQ(wav.byteRate, 44100U);
  EXPECT_EQ(wav.blockAlign, 2);
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_EQ(wav.dataSizeField, wav.samples.size() * 2);
  // 44 bytes is 12 of RIFF header, 24 of format chunk and 8 of data chunk header, so no further
  // chunk fits in the file.
  EXPECT_EQ(wav.fileSize, 44 + wav.samples.size() * 2);
}

TEST_P(SoundFile, LastsAsLongAsIntended) {
  const SoundCase& c = GetParam();
  const Wave wav = loadSound(c.file);
  const double seconds = static_cast<double>(wav.samples.size()) / 22050.0;
  EXPECT_GE(seconds, c.shortest);
  EXPECT_LE(seconds, c.longest);
}

TEST_P(SoundFile, PeaksNearMinus3DbfsWithoutTouchingFullScale) {
  const Wave wav = loadSound(GetParam().file);
  int peak = 0;
  for (const std::int16_t s : wav.samples) {
    EXPECT_NE(s, 32767);
    EXPECT_NE(s, -32768);
    peak = std::max(peak, magnitude(s));
  }
  // The logarithm of a zero peak would be minus infinity, so a silent file stops here.
  ASSERT_GT(peak, 0) << "silent";
  const double dbfs = 20.0 * std::log10(peak / kFullScale);
  // The two bounds admit peaks from about 21900 to about 24570; exactly -3 dBFS would be about
  // 23200.
  EXPECT_GE(dbfs, -3.5);
  EXPECT_LE(dbfs, -2.5);
}

TEST_P(SoundFile, StartsAndEndsInSilence) {
  const Wave wav = loadSound(GetParam().file);
  // Needed before front() and back(), and because n - oneMillisecond is unsigned and would wrap on
  // a file of under 22 samples.
  ASSERT_GT(wav.samples.size(), 1000U);
  const int onePercent = static_cast<int>(kFullScale / 100.0);
  const int tenPercent = static_cast<int>(kFullScale / 10.0);
  const std::size_t oneMillisecond = 22;
  const std::size_t n = wav.samples.size();
  EXPECT_LE(magnitude(wav.samples.front()), onePercent);
  EXPECT_LE(magnitude(wav.samples.back()), onePercent);
  EXPECT_LE(loudest(wav.samples, 0, oneMillisecond), tenPercent) << "clicks on starting";
  EXPECT_LE(loudest(wav.samples, n - oneMillisecond, n), tenPercent) << "stops with a click";
}

INSTANTIATE_TEST_SUITE_P(Committed, SoundFile, ::testing::ValuesIn(kSounds), [](const auto& param) {
  // Test names may not contain a dot, so "rudo00.wav" becomes "rudo00".
  return param.param.file.substr(0, param.param.file.find('.'));
});

// Crossings of zero per second: a rough measure of how bright a stretch of sound is.
double crossingRate(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    // Zero counts as positive: 5, 0, 5 has no crossing, while -1, 0 has one.
    crossings += ((s[i - 1] < 0) != (s[i] < 0)) ? 1 : 0;
  }
  // Scaled to a full second: 100 crossings in 2205 samples give 1000 per second.
  return crossings * 22050.0 / static_cast<double>(to - from);
}

TEST(ExplosionSound, CrackFallsAwayIntoALowRumble) {
  const Wave wav = loadSound("rudo02.wav");
  const std::size_t n = wav.samples.size();
  const std::size_t tenth = 2205;
  const double crack = crossingRate(wav.samples, 0, tenth);
  // From the middle up to the last 0.1 s, which is left out so that the ending does not count
  // towards the rumble.
  const double rumble = crossingRate(wav.samples, n / 2, n - tenth);
  EXPECT_GT(crack, 3.0 * rumble);
  EXPECT_GT(loudest(wav.samples, 0, n / 4), 2 * loudest(wav.samples, n * 3 / 4, n))
      << "the blast should die away";
}

}  // namespace
