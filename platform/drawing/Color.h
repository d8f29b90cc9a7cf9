// Colours as the game names them, and their framebuffer pixel values.
#pragma once

#include <cstdint>

// A colour written as 0x00BBGGRR; values with the top bit set name a system colour.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWindowText = 0x80000008;

// A framebuffer pixel: 0xAARRGGBB with alpha always 0xFF.
using Pixel = std::uint32_t;

constexpr Pixel MakePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}

// The pixel a colour paints; system colours resolve to the desktop's window text colour, black.
constexpr Pixel ToPixel(TColor color) {
  if (color & 0x80000000u) return MakePixel(0, 0, 0);
  return MakePixel(static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
                   static_cast<std::uint8_t>((color >> 16) & 0xFF));
}

inline constexpr Pixel kBlackPixel = MakePixel(0, 0, 0);
inline constexpr Pixel kYellowPixel = MakePixel(255, 255, 0);
