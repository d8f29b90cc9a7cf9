// Writes pictures as uncompressed Windows bitmaps, the format the game loads its sprites from.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/Raster.h"

namespace assetgen {

// 24 bits per pixel, rows stored bottom-up and padded to four bytes, a 40-byte info header.
std::vector<std::uint8_t> EncodeBmp(const Image& image);

}  // namespace assetgen
