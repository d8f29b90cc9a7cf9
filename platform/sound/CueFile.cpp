// Reading a sound cue's file safely and checking that it is a short wave, before the sound system sees it.
#include "platform/sound/CueFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/LittleEndian.h"
#include "platform/base/SystemMessages.h"
#include "platform/sound/CueFileSystem.h"

namespace {

// What one sample takes once the sound system has decoded it: compressed formats (ADPCM, A-law, mu-law)
// decode to 16 bits, 24-bit samples to 32, floats of 64 bits to 32.
std::uint64_t DecodedSampleBytes(std::uint16_t tag, std::uint32_t bits) {
  if (tag != 0x0001 && tag != 0x0003) return 2;
  return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

}  // namespace

EMCIDeviceError CannotOpen(const std::string& path, int error) {
  const std::string why = WhyNotOpened(error);
  return EMCIDeviceError("Couldn't open " + path + (why.empty() ? "" : ": " + why));
}
EMCIDeviceError CannotPlay(const std::string& path, const std::string& why) {
  return EMCIDeviceError("Cannot play " + path + ": " + why);
}

std::string TooLarge() {
  return std::string("larger than a sound cue may be (") + kMostCueBytesText + ")";
}

WaveLayout CheckWaveAt(const CueReader& read, std::uint64_t size, const std::string& path) {
  // The header's fields, read where they are; false where the file ends first.
  const auto get = [&](std::uint64_t at, std::size_t count, std::uint8_t* out) {
    return at + count <= size && read(at, out, count) == count;
  };
  std::uint8_t head[12];
  if (!get(0, 12, head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    throw CannotPlay(path, "not a wave file");
  WaveLayout wave;
  bool format = false;
  std::uint64_t at = 12;
  std::uint8_t chunk[8];
  while (at + 8 <= size && get(at, 8, chunk)) {
    const std::uint64_t length = ReadLe32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // One format, whole, and within what a sound card plays: the sound system's loader has been seen to
      // free memory twice on a second format or on 136 channels (SDL 2.32), so it never sees such a header.
      std::uint8_t f[26];
      if (format || length < 16 || !get(body, 16, f)) throw CannotPlay(path, "not a wave file");
      wave.tag = ReadLe16(f);
      wave.channels = ReadLe16(f + 2);
      wave.rate = ReadLe32(f + 4);
      wave.blockAlign = ReadLe16(f + 12);
      wave.bits = ReadLe16(f + 14);
      if (wave.tag == 0xFFFE && length >= 26 && get(body + 16, 10, f + 16)) wave.tag = ReadLe16(f + 24);
      format = true;
      if (wave.channels < 1 || wave.channels > kMostCueChannels || wave.rate < 1 || wave.rate > kMostCueRate)
        throw CannotPlay(path, "not a sound format a cue can have");
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (length > size - body) throw CannotPlay(path, "its header claims more sound than the file holds");
      if (!format) throw CannotPlay(path, "not a wave file");
      // The adaptive PCM formats decode 4 bits into a sample, whatever the header says.
      const std::uint64_t sampleBits = wave.tag == 0x0002 || wave.tag == 0x0011 ? 4 : wave.bits;
      if (sampleBits == 0) return wave;
      const std::uint64_t frames = length * 8 / (sampleBits * wave.channels);
      if (!wave.ReadsAsItIs() &&
          frames * wave.channels * DecodedSampleBytes(wave.tag, wave.bits) > kMostCueDecodedBytes)
        throw CannotPlay(path, std::string("larger than a sound cue may be once decoded (") +
                                   kMostCueDecodedBytesText + ")");
      if (static_cast<double>(frames) / wave.rate > kMostCueSeconds)
        throw CannotPlay(path, std::string("longer than a sound cue may be (") + kMostCueSecondsText + ")");
      wave.hasData = true;
      wave.dataAt = body;
      wave.dataBytes = length;
      return wave;
    }
    at = body + length + (length & 1);
  }
  return wave;
}

WaveLayout CheckWave(std::span<const std::uint8_t> b, const std::string& path) {
  return CheckWaveAt(
      [b](std::uint64_t at, std::uint8_t* out, std::size_t count) {
        const std::size_t n = at >= b.size() ? 0 : std::min<std::uint64_t>(count, b.size() - at);
        std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), n, out);
        return n;
      },
      b.size(), path);
}

std::size_t CueFile::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t count) const {
  if (at >= size_) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - at));
  if (fd_ < 0) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count, out);
    return count;
  }
  return ReadOpenCueAt(fd_, at, out, count);
}

std::vector<std::uint8_t> CueFile::ReadAll() const {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
  bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}
