#include "PngWriter.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "ByteWriter.h"

namespace assetgen {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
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

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// Largest payload of one stored deflate block: its length field is 16 bits.
constexpr std::size_t kStoredBlockMax = 65535;

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  putU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t crcStart = out.size();
  putTag(out, type);
  out.insert(out.end(), data.begin(), data.end());
  putU32BigEndian(out, crc32(out.data() + crcStart, out.size() - crcStart));
}

// The rows as the PNG filter stage sees them: a filter-type byte (0, none) before each row of
// R, G, B, A bytes.
std::vector<std::uint8_t> filteredRows(const ArgbImage& image) {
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

// A zlib stream holding `raw` in stored deflate blocks.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out;
  const std::size_t blocks = std::max<std::size_t>(1, (raw.size() + kStoredBlockMax - 1) / kStoredBlockMax);
  out.reserve(2 + raw.size() + 5 * blocks + 4);
  // CMF: deflate with a 32 KiB window; FLG: no preset dictionary, fastest level, and the
  // check bits that make CMF * 256 + FLG a multiple of 31.
  out.push_back(0x78);
  out.push_back(0x01);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 0x01 : 0x00);  // BFINAL, then BTYPE 00 (stored)
    putU16(out, static_cast<std::uint16_t>(length));
    putU16(out, static_cast<std::uint16_t>(~length & 0xFFFFU));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  putU32BigEndian(out, adler32(raw.data(), raw.size()));
  return out;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) {
    c = kCrcTable[(c ^ data[i]) & 0xFFU] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFU;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t kModulus = 65521;
  // 5552 bytes is the longest run whose sums cannot overflow 32 bits before reducing.
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t start = 0; start < size; start += kRun) {
    const std::size_t end = std::min(size, start + kRun);
    for (std::size_t i = start; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  return (b << 16) | a;
}

std::vector<std::uint8_t> encodePng(const ArgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    throw std::invalid_argument("a PNG needs a non-empty picture with one word per pixel");
  }
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr std::uint8_t kBitDepth = 8;
  constexpr std::uint8_t kColourTypeRgba = 6;

  std::vector<std::uint8_t> header;
  putU32BigEndian(header, static_cast<std::uint32_t>(image.width));
  putU32BigEndian(header, static_cast<std::uint32_t>(image.height));
  header.push_back(kBitDepth);
  header.push_back(kColourTypeRgba);
  header.push_back(0);  // compression: deflate
  header.push_back(0);  // filter method: adaptive, here always type 0
  header.push_back(0);  // no interlace

  const std::vector<std::uint8_t> pixels = zlibStored(filteredRows(image));

  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
  out.reserve(out.size() + 3 * 12 + header.size() + pixels.size());
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", pixels);
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace assetgen
