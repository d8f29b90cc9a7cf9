#include "WavWriter.h"

#include "ByteWriter.h"

namespace assetgen {

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
  constexpr std::uint16_t kPcm = 1;
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

  const auto rate = static_cast<std::uint32_t>(sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  putU32(out, 36 + dataBytes);
  putTag(out, "WAVE");

  putTag(out, "fmt ");
  putU32(out, 16);
  putU16(out, kPcm);
  putU16(out, kChannels);
  putU32(out, rate);
  putU32(out, rate * kBlockAlign);
  putU16(out, kBlockAlign);
  putU16(out, kBitsPerSample);

  putTag(out, "data");
  putU32(out, dataBytes);
  for (const std::int16_t s : samples) {
    putU16(out, static_cast<std::uint16_t>(s));
  }
  return out;
}

}  // namespace assetgen
