// Writes pictures with transparency as PNG files, the format desktop icon themes want.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/Raster.h"

namespace assetgen {

// 8-bit RGBA (colour type 6), not interlaced, filter type 0 on every row. The pixel data is one
// zlib stream, compressed by zlib at level 9, in one IDAT chunk. Colours are stored straight,
// not premultiplied, exactly as in the 0xAARRGGBB words. Throws std::invalid_argument for an
// empty picture or one whose pixel count does not match its size.
std::vector<std::uint8_t> EncodePng(const ArgbImage& image);

// The checksum every PNG chunk carries: CRC-32 (ISO 3309).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

}  // namespace assetgen
