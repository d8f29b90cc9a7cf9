// Encodes a picture with transparency as a PNG: CRC table, filtered rows, zlib stream, chunks.
#include "tools/PngWriter.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include <zlib.h>

#include "tools/ByteWriter.h"

namespace assetgen {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t crcStart = out.size();
  PutTag(out, type);
  out.insert(out.end(), data.begin(), data.end());
  PutU32BigEndian(out, Crc32(out.data() + crcStart, out.size() - crcStart));
}

// The rows as the PNG filter stage sees them: a filter-type byte (0, none) before each row of
// R, G, B, A bytes.
std::vector<std::uint8_t> FilteredRows(const ArgbImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(image.height) * (1 + 4 * width));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * width + x];
      raw.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFFU));
      raw.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFFU));
      raw.push_back(static_cast<std::uint8_t>(p & 0xFFU));
      raw.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  return raw;
}

// `raw` as a zlib stream, compressed by zlib at its best level. The bytes depend only on the input
// and zlib's deflate (Debian 12's zlib 1.2.13 and Debian 13's 1.3.1 give the same ones).
std::vector<std::uint8_t> ZlibCompressed(const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  const int result =
      compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  if (result != Z_OK) {
    throw std::runtime_error(std::string("zlib could not compress the picture: ") + zError(result));
  }
  out.resize(size);
  return out;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) {
    c = kCrcTable[(c ^ data[i]) & 0xFFU] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFU;
}

std::vector<std::uint8_t> EncodePng(const ArgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    throw std::invalid_argument("a PNG needs a non-empty picture with one word per pixel");
  }
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr std::uint8_t kBitDepth = 8;
  constexpr std::uint8_t kColourTypeRgba = 6;

  std::vector<std::uint8_t> header;
  PutU32BigEndian(header, static_cast<std::uint32_t>(image.width));
  PutU32BigEndian(header, static_cast<std::uint32_t>(image.height));
  header.push_back(kBitDepth);
  header.push_back(kColourTypeRgba);
  header.push_back(0);  // compression: deflate
  header.push_back(0);  // filter method: adaptive, here always type 0
  header.push_back(0);  // no interlace

  const std::vector<std::uint8_t> pixels = ZlibCompressed(FilteredRows(image));

  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
  out.reserve(out.size() + 3 * 12 + header.size() + pixels.size());
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", pixels);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace assetgen
