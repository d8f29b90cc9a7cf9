// Encodes 16-bit mono samples as a RIFF/WAVE file.
#include "tools/WavWriter.h"

#include "tools/ByteWriter.h"

namespace assetgen {

// Builds the whole file in memory in one pass, which works because every size field follows from
// the sample count before any sample is written.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
  constexpr std::uint16_t kPcm = 1;
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

  const auto rate = static_cast<std::uint32_t>(sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data header, so
  // 100 samples give 236.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");

  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kPcm);
  PutU16(out, kChannels);
  PutU32(out, rate);
  PutU32(out, rate * kBlockAlign);
  PutU16(out, kBlockAlign);
  PutU16(out, kBitsPerSample);

  PutTag(out, "data");
  // Two bytes per sample keep this even, so RIFF needs no pad byte.
  PutU32(out, dataBytes);
  for (const std::int16_t s : samples) {
    // The cast keeps the two's complement bits: -1 becomes 0xFFFF.
    PutU16(out, static_cast<std::uint16_t>(s));
  }
  return out;
}

}  // namespace assetgen
