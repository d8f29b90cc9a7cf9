// Reading the little-endian fields of the game's file formats (bitmaps, waves) from bytes already in memory.
#pragma once

#include <cstdint>

// The 16-bit field at p; the caller has checked that two bytes are there.
constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The 32-bit field at p; the caller has checked that four bytes are there.
constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
