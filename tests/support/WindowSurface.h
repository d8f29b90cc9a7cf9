// Reads and writes a pixel of a window's own framebuffer, for the tests that run the real loop on SDL's dummy
// driver.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/drawing/Color.h"

inline Pixel ScreenAt(const SDL_Surface* screen, int x, int y) {
  const auto* row =
      static_cast<const std::uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  Uint8 r = 0;
  Uint8 g = 0;
  Uint8 b = 0;
  SDL_GetRGB(value, screen->format, &r, &g, &b);
  return MakePixel(r, g, b);
}

// Paints one pixel of the window's framebuffer behind the loop's back, as another window laid over it would.
inline void SetScreenAt(SDL_Surface* screen, int x, int y, Pixel p) {
  auto* row = static_cast<std::uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
  const Uint32 value = SDL_MapRGB(screen->format, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                  static_cast<Uint8>(p));
  std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &value, 4);
}
