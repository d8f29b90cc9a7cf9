// Writes sound effects as RIFF/WAVE files: 16-bit PCM, one channel.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace assetgen
