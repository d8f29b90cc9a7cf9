// Test support: reads the committed assets and parses bitmaps, wave files and PNGs on its own,
// without the generator's writers, so the tests check the files as any loader would see them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// The assets folder, icon fragment and icon theme pictures in the source tree.
std::filesystem::path committedAssetDir();
std::filesystem::path committedIconInclude();
std::filesystem::path committedIconPngDir();

struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool isBlack() const { return r == 0 && g == 0 && b == 0; }
  int brightness() const { return r + g + b; }
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Header fields exactly as stored, and the pixels turned top-down.
struct Bitmap {
  std::string magic;
  std::uint32_t fileSizeField = 0;
  std::uint32_t reserved = 0;
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoHeaderSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSizeField = 0;
  std::size_t fileSize = 0;
  std::vector<Pixel> pixels;  // row by row from the top, filled for bottom-up 24-bit files
  bool rowPaddingIsZero = true;

  Pixel at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Throws std::runtime_error if the bytes are too short for what the headers promise.
Bitmap parseBitmap(const std::vector<std::uint8_t>& bytes);

struct Wave {
  std::string riff;
  std::uint32_t riffSizeField = 0;
  std::string wave;
  std::uint16_t format = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataSizeField = 0;
  std::size_t fileSize = 0;
  std::vector<std::int16_t> samples;
};

// Walks the RIFF chunks; throws std::runtime_error on a truncated or chunk-less file.
Wave parseWave(const std::vector<std::uint8_t>& bytes);

// Checksums written the slow, obvious way (bit by bit, byte by byte), to check the files with.
std::uint32_t referenceCrc32(const std::uint8_t* data, std::size_t size);
std::uint32_t referenceAdler32(const std::uint8_t* data, std::size_t size);

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// What a PNG reader sees in a file: its chunks, and the pixel data inflated by zlib.
struct PngChunk {
  std::string type;
  std::uint32_t length = 0;
  std::size_t offset = 0;  // of the chunk's length field
  bool crcMatches = false;
};

struct Png {
  bool signatureMatches = false;
  std::vector<PngChunk> chunks;
  std::size_t bytesAfterIend = 0;

  // IHDR fields (zero when there is no 13-byte IHDR).
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;

  // The zlib stream made of every IDAT chunk's data in order.
  std::uint8_t cmf = 0;
  std::uint8_t flg = 0;
  std::string inflateError;     // zlib's message when the deflate data does not decode to its end
  bool streamComplete = false;  // the deflate data ended and the Adler-32 after it was read
  std::uint32_t adlerField = 0;
  std::size_t bytesAfterStream = 0;
  std::size_t compressedSize = 0;      // of the zlib stream, header and Adler-32 included
  std::vector<std::uint8_t> inflated;  // what the deflate data decodes to

  // Filled when `inflated` is exactly height rows of (1 + 4 x width) bytes.
  std::vector<std::uint8_t> rowFilters;
  std::vector<Rgba> pixels;  // row by row from the top, filter bytes stripped
};

// Throws std::runtime_error when a chunk runs past the end of the bytes.
Png parsePng(const std::vector<std::uint8_t>& bytes);

// Everything wrong with a parsed PNG for a non-interlaced 8-bit RGBA picture written with
// filter type 0: empty when the file is sound.
std::vector<std::string> pngProblems(const Png& png);

}  // namespace assettest
