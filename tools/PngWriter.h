// Writes pictures with transparency as PNG files, the format desktop icon themes want.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Raster.h"

namespace assetgen {

// 8-bit RGBA (colour type 6), not interlaced, filter type 0 on every row. The pixel data is a
// zlib stream of stored (uncompressed) deflate blocks in one IDAT chunk, so the writer needs
// no compression library and its output depends on nothing but the picture. Colours are
// stored straight, not premultiplied, exactly as in the 0xAARRGGBB words. Throws
// std::invalid_argument for an empty picture or one whose pixel count does not match its size.
std::vector<std::uint8_t> encodePng(const ArgbImage& image);

// The checksums PNG files carry: CRC-32 (ISO 3309, as in every chunk) and zlib's Adler-32.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

}  // namespace assetgen
