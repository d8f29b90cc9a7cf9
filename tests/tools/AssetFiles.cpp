/*
 * Turns the bytes of asset files into plain structs that hold the fields as stored, leaving it to
 * the tests to judge them. Bitmaps and wave files are read through a bounds-checked Reader, so a
 * file that is too short throws. For a PNG, parsePng walks the chunks, checks their CRCs, joins
 * the IDAT data, has readZlibStream inflate it and cuts the result into rows. Most PNG faults are
 * recorded rather than thrown, and pngProblems later lists them from the Png struct alone.
 */
#include "tests/tools/AssetFiles.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#define ZLIB_CONST
#include <zlib.h>

namespace assettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  // Stream buffer iterators skip no whitespace, so every byte arrives as stored. An empty file
  // gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::filesystem::path committedAssetDir() {
  return ORVEX_ASSET_DIR;
}
std::filesystem::path committedIconInclude() {
  return ORVEX_ICON_INC;
}
std::filesystem::path committedIconPngDir() {
  return ORVEX_ICON_PNG_DIR;
}

namespace {

// Reads little-endian numbers at absolute offsets and keeps no position. It holds a reference, so
// the bytes must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // A read may end exactly at the end of the file. Otherwise the message names the end of the
  // read: u32(34) on a 36-byte file reports offset 38.
  void need(std::size_t at, std::size_t count) const {
    if (at + count > bytes_.size()) {
      throw std::runtime_error("file ends before offset " + std::to_string(at + count));
    }
  }
  std::uint8_t u8(std::size_t at) const {
    need(at, 1);
    return bytes_[at];
  }
  std::uint16_t u16(std::size_t at) const {
    need(at, 2);
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::uint32_t u32(std::size_t at) const {
    need(at, 4);
    // Each byte is widened to unsigned before the shift; as a plain int, a high byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  }
  std::string tag(std::size_t at, std::size_t count) const {
    need(at, count);
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(at),
            bytes_.begin() + static_cast<std::ptrdiff_t>(at + count)};
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

}  // namespace

// The last header field read ends at offset 38, so a shorter file throws whatever its contents.
Bitmap parseBitmap(const std::vector<std::uint8_t>& bytes) {
  const Reader in(bytes);
  Bitmap bmp;
  bmp.fileSize = bytes.size();
  bmp.magic = in.tag(0, 2);
  bmp.fileSizeField = in.u32(2);
  bmp.reserved = in.u32(6);
  bmp.pixelOffset = in.u32(10);
  bmp.infoHeaderSize = in.u32(14);
  bmp.width = static_cast<std::int32_t>(in.u32(18));
  // Height is signed because a negative one marks rows stored top-down; such a file returns below
  // with its header fields and no pixels.
  bmp.height = static_cast<std::int32_t>(in.u32(22));
  bmp.planes = in.u16(26);
  bmp.bitsPerPixel = in.u16(28);
  bmp.compression = in.u32(30);
  bmp.imageSizeField = in.u32(34);
  if (bmp.bitsPerPixel != 24 || bmp.width <= 0 || bmp.height <= 0) {
    return bmp;  // pixels are only read for the layout the game uses
  }
  const auto w = static_cast<std::size_t>(bmp.width);
  const auto h = static_cast<std::size_t>(bmp.height);
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of colour and a stride
  // of 16.
  const std::size_t stride = (w * 3 + 3) / 4 * 4;
  // Checked before the resize, so a header that promises more rows than the file holds throws
  // instead of allocating for them.
  in.need(bmp.pixelOffset, stride * h);
  bmp.pixels.resize(w * h);
  for (std::size_t row = 0; row < h; ++row) {
    const std::size_t start = bmp.pixelOffset + row * stride;
    const std::size_t y = h - 1 - row;  // stored bottom-up
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t p = start + x * 3;
      // The file stores blue, green, red.
      bmp.pixels[y * w + x] = {in.u8(p + 2), in.u8(p + 1), in.u8(p)};
    }
    for (std::size_t pad = w * 3; pad < stride; ++pad) {
      // One nonzero padding byte in any row turns the flag false for good.
      bmp.rowPaddingIsZero = bmp.rowPaddingIsZero && in.u8(start + pad) == 0;
    }
  }
  return bmp;
}

Wave parseWave(const std::vector<std::uint8_t>& bytes) {
  const Reader in(bytes);
  Wave wav;
  wav.fileSize = bytes.size();
  wav.riff = in.tag(0, 4);
  wav.riffSizeField = in.u32(4);
  wav.wave = in.tag(8, 4);
  bool haveFormat = false;
  bool haveData = false;
  // The first chunk follows the RIFF tag, the size field and the WAVE tag, 4 bytes each.
  std::size_t at = 12;
  // Fewer than 8 bytes cannot hold a chunk header, so such a remainder ends the walk without an
  // error.
  while (at + 8 <= bytes.size()) {
    const std::string id = in.tag(at, 4);
    const std::uint32_t size = in.u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      wav.format = in.u16(body);
      wav.channels = in.u16(body + 2);
      wav.sampleRate = in.u32(body + 4);
      wav.byteRate = in.u32(body + 8);
      wav.blockAlign = in.u16(body + 12);
      wav.bitsPerSample = in.u16(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      wav.dataSizeField = size;
      in.need(body, size);
      // Samples are read as 16-bit whatever bitsPerSample says. Comparing i + 1 copes with size 0
      // and drops an odd last byte: size 5 gives two samples.
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(in.u16(body + i)));
      }
      haveData = true;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: body 20 with size 5
    // leads to 26. Chunks with other ids are stepped over here, and one that claims to run past
    // the file just ends the loop.
    at = body + size + (size & 1U);
  }
  // Flags rather than values decide, so a data chunk of size 0 still counts as present.
  if (!haveFormat || !haveData) {
    throw std::runtime_error("wave file lacks a fmt or data chunk");
  }
  return wav;
}

// Takes the bits lowest first, starting from all ones and inverting at the end, so no data gives
// 0.
std::uint32_t referenceCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // The low bit is kept before the shift drops it, as it decides whether the polynomial is
      // applied.
      const std::uint32_t low = c & 1U;
      c >>= 1;
      if (low != 0) {
        c ^= 0xEDB88320U;
      }
    }
  }
  return ~c;
}

// Reducing at each step keeps both sums below 65521, so each fits its 16-bit half. The single byte
// 0x61 makes both 98, giving 0x00620062; no data gives 1.
std::uint32_t referenceAdler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521U;
    b = (b + a) % 65521U;
  }
  return (b << 16) | a;
}

namespace {

// PNG numbers are stored high byte first, the reverse of what Reader expects.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) {
    throw std::runtime_error("file ends before offset " + std::to_string(at + 4));
  }
  return (static_cast<std::uint32_t>(bytes[at]) << 24) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | static_cast<std::uint32_t>(bytes[at + 3]);
}

// The zlib header is checked by pngProblems; the deflate data after it is inflated by zlib as raw
// deflate, so the reader sees where it ends and checks the Adler-32 after it itself.
void readZlibStream(const std::vector<std::uint8_t>& z, Png& png) {
  if (z.size() < 2) {
    throw std::runtime_error("zlib stream shorter than its header");
  }
  png.cmf = z[0];
  png.flg = z[1];
  png.compressedSize = z.size();
  z_stream stream{};
  // Negative window bits tell zlib to expect raw deflate data without header or checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    throw std::runtime_error("zlib could not start inflating");
  }
  stream.next_in = z.data() + 2;
  stream.avail_in = static_cast<uInt>(z.size() - 2);
  std::array<std::uint8_t, 16384> buffer{};
  int result = Z_OK;
  // Each round empties up to 16384 bytes into `inflated`. Data that stops early cannot loop
  // forever: once inflate can make no progress it returns Z_BUF_ERROR, which ends the loop.
  while (result == Z_OK) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&stream, Z_NO_FLUSH);
    png.inflated.insert(png.inflated.end(), buffer.begin(),
                        buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - stream.avail_out));
  }
  // What zlib left unread starts right after the deflate data: with 100 bytes and 4 unread, the
  // Adler-32 is at 96.
  const std::size_t at = z.size() - stream.avail_in;
  if (result != Z_STREAM_END) {
    png.inflateError = stream.msg != nullptr ? stream.msg : "deflate data ends early";
  }
  inflateEnd(&stream);
  // A missing or cut Adler-32 leaves streamComplete false, though the inflated bytes are kept.
  if (result != Z_STREAM_END || at + 4 > z.size()) {
    return;
  }
  png.adlerField = bigEndian32(z, at);
  png.bytesAfterStream = z.size() - (at + 4);
  png.streamComplete = true;
}

}  // namespace

// A wrong signature is only recorded, and the chunks are still read from offset 8.
Png parsePng(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Png png;
  png.signatureMatches =
      bytes.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
  std::vector<std::uint8_t> zlib;
  std::size_t at = 8;
  while (at < bytes.size()) {
    PngChunk chunk;
    chunk.offset = at;
    chunk.length = bigEndian32(bytes, at);
    // The 12 bytes are the length, type and CRC around the data. Past this check, the direct reads
    // below stay inside the file.
    if (at + 12 + static_cast<std::size_t>(chunk.length) > bytes.size()) {
      throw std::runtime_error("chunk at offset " + std::to_string(at) + " runs past the file");
    }
    chunk.type.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::size_t data = at + 8;
    // The CRC covers the type and the data but not the length field.
    chunk.crcMatches = bigEndian32(bytes, data + chunk.length) ==
                       referenceCrc32(bytes.data() + at + 4, 4 + static_cast<std::size_t>(chunk.length));
    if (chunk.type == "IHDR" && chunk.length == 13) {
      png.width = bigEndian32(bytes, data);
      png.height = bigEndian32(bytes, data + 4);
      png.bitDepth = bytes[data + 8];
      png.colourType = bytes[data + 9];
      png.compression = bytes[data + 10];
      png.filter = bytes[data + 11];
      png.interlace = bytes[data + 12];
    } else if (chunk.type == "IDAT") {
      // The stream may be split between IDAT chunks at any byte, so it is joined before inflating.
      zlib.insert(zlib.end(), bytes.begin() + static_cast<std::ptrdiff_t>(data),
                  bytes.begin() + static_cast<std::ptrdiff_t>(data + chunk.length));
    }
    png.chunks.push_back(chunk);
    at = data + chunk.length + 4;
    if (chunk.type == "IEND") {
      png.bytesAfterIend = bytes.size() - at;
      break;
    }
  }
  if (!zlib.empty()) {
    readZlibStream(zlib, png);
  }
  // Each row is a filter byte and 4 bytes per pixel: 129 bytes for a width of 32. If the total
  // does not match exactly, rowFilters and pixels stay empty. Filters are not undone, so the
  // pixels are the real colours only where the filter byte is 0.
  const std::size_t stride = 1 + 4 * static_cast<std::size_t>(png.width);
  if (png.height > 0 && png.inflated.size() == stride * png.height) {
    for (std::size_t row = 0; row < png.height; ++row) {
      const std::size_t start = row * stride;
      png.rowFilters.push_back(png.inflated[start]);
      for (std::size_t x = 0; x < png.width; ++x) {
        const std::size_t p = start + 1 + 4 * x;
        png.pixels.push_back(
            {png.inflated[p], png.inflated[p + 1], png.inflated[p + 2], png.inflated[p + 3]});
      }
    }
  }
  return png;
}

// Gathers every kind of problem instead of stopping at the first, so one failed test shows them
// all.
std::vector<std::string> pngProblems(const Png& png) {
  std::vector<std::string> problems;
  auto problem = [&problems](std::string text) { problems.push_back(std::move(text)); };
  if (!png.signatureMatches) {
    problem("signature");
  }
  // Chunk order: IHDR, one or more IDAT in a row, IEND, nothing after it.
  std::string order;
  for (const PngChunk& c : png.chunks) {
    order += c.type == "IHDR" ? 'H' : c.type == "IDAT" ? 'D' : c.type == "IEND" ? 'E' : '?';
    if (!c.crcMatches) {
      problem(c.type + " CRC");
    }
  }
  // The first chunk after H that is not D must be the last one: "HDDE" finds 3, "HDHE" finds 2 and
  // fails. The size check rejects "HE", which would pass the search without any IDAT.
  const bool ordered = order.size() >= 3 && order.front() == 'H' && order.back() == 'E' &&
                       order.find_first_not_of('D', 1) == order.size() - 1;
  if (!ordered) {
    problem("chunk order " + order);
  }
  if (png.bytesAfterIend != 0) {
    problem("bytes after IEND");
  }
  for (const PngChunk& c : png.chunks) {
    if ((c.type == "IHDR" && c.length != 13) || (c.type == "IEND" && c.length != 0)) {
      problem(c.type + " length");
    }
  }
  if (png.width == 0 || png.height == 0 || png.bitDepth != 8 || png.colourType != 6 || png.compression != 0 ||
      png.filter != 0 || png.interlace != 0) {
    problem("IHDR fields");
  }
  // zlib header: deflate, window at most 32 KiB, no preset dictionary, check bits right.
  if ((png.cmf & 0x0FU) != 8 || (png.cmf >> 4) > 7 || (png.flg & 0x20U) != 0 ||
      (png.cmf * 256U + png.flg) % 31U != 0) {
    // The bytes 0x78 0x9C do not get here: method 8, window code 7, and 120 x 256 + 156 = 30876 =
    // 31 x 996.
    problem("zlib header");
  }
  if (!png.inflateError.empty()) {
    problem("deflate data: " + png.inflateError);
  }
  if (!png.streamComplete) {
    problem("zlib stream incomplete");
  } else {
    // Compared only for a complete stream, as otherwise adlerField still holds its default.
    if (png.adlerField != referenceAdler32(png.inflated.data(), png.inflated.size())) {
      problem("Adler-32");
    }
    if (png.bytesAfterStream != 0) {
      problem("bytes after the zlib stream");
    }
  }
  // A wrong size also leaves rowFilters empty, so the filter check below would have nothing to
  // object to.
  if (png.inflated.size() != png.height * (1 + 4 * static_cast<std::size_t>(png.width))) {
    problem("pixel data size");
  }
  for (const std::uint8_t f : png.rowFilters) {
    if (f != 0) {
      problem("row filter " + std::to_string(f));
      // One report is enough; a picture filtered throughout would otherwise repeat it for each
      // row.
      break;
    }
  }
  return problems;
}

}  // namespace assettest
