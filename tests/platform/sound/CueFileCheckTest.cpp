// The cue file's checker on its own: which waves it takes and what it says of every other file, in its words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFile.h"
#include "platform/sound/CueFileCalls.h"
#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace {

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
