// Byte packing for the file formats the generator writes: little-endian for bitmaps and
// waves, big-endian (network order) for PNG.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFFU));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFU));
  }
}

inline void PutU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFU));
  }
}

inline void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (const char c : tag) {
    out.push_back(static_cast<std::uint8_t>(c));
  }
}

}  // namespace assetgen
