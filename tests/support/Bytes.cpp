// Whole-file reads and writes, little-endian fields and the bitmap files the tests make in memory.
#include "support/Bytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Moves whole files between disk and memory and builds small bitmap and wave files byte by byte.
// MakeBitmap and MakeWave start from a zeroed buffer and set the header through PutLe16 and
// PutLe32, so a field they don't write stays 0. The results are plain Bytes, ready for WriteBytes
// or for further patching. A file that cannot be opened reads as empty.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is cut to nothing first, so no tail of longer old content remains.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first: 0x1234 is stored as 34 12.
void PutLe16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

Bytes MakeBitmap(int w, int h) {
  return MakeBitmap(w, h,
                    std::vector<Pixel>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                       MakePixel(0x80, 0x80, 0x80)));
}

// Header: file size at 2, pixel offset at 10, header size at 14, width at 18, height at 22, planes at 26,
// bits per pixel at 28, compression at 30, pixel bytes at 34; rows padded to four bytes.
Bytes MakeBitmap(int w, int h, const std::vector<Pixel>& topDown, int bitsPerPixel) {
  // Any depth other than 32 is stored as 24 bits, and the header's depth is worked out from this
  // value so that the two agree.
  const std::size_t bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
  // Rounds a row up to a multiple of four: 3 pixels of 24 bits take 9 bytes, stored as 12. The
  // padding keeps the buffer's zeros.
  const std::size_t stride = (static_cast<std::size_t>(w) * bytesPerPixel + 3) & ~std::size_t{3};
  const std::size_t pixels = stride * static_cast<std::size_t>(h);
  Bytes b(54 + pixels, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutLe32(b, 10, 54);
  PutLe32(b, 14, 40);
  PutLe32(b, 18, static_cast<std::uint32_t>(w));
  PutLe32(b, 22, static_cast<std::uint32_t>(h));
  PutLe16(b, 26, 1);
  PutLe16(b, 28, static_cast<std::uint16_t>(bytesPerPixel * 8));
  PutLe32(b, 34, static_cast<std::uint32_t>(pixels));
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y)
    for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) {
      // `topDown` must hold at least w * h pixels; at() throws when it is shorter.
      const Pixel p = topDown.at(y * static_cast<std::size_t>(w) + x);
      // Flips the rows: with h = 3, the top row y = 0 goes to stored row 2 and y = 2 comes right
      // after the header. The bytes then go in blue, green, red order.
      const std::size_t at = 54 + (static_cast<std::size_t>(h) - 1 - y) * stride + x * bytesPerPixel;
      b[at] = static_cast<char>(p & 0xFF);
      b[at + 1] = static_cast<char>((p >> 8) & 0xFF);
      b[at + 2] = static_cast<char>((p >> 16) & 0xFF);
      if (bytesPerPixel == 4) b[at + 3] = static_cast<char>(0xFF);
    }
  return b;
}

Bytes MakeWave(int channels, std::uint32_t rate, int bits, std::uint64_t frames, bool headerOnly) {
  // Counted in 64 bits so that huge claims don't overflow here: 100 frames of 2 channels at 16
  // bits make 400 bytes.
  const std::uint64_t data =
      frames * static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(bits / 8);
  Bytes b(44, 0);
  std::copy_n("RIFF", 4, b.begin());
  // The RIFF length leaves out its own first 8 bytes, hence 36 of the 44 header bytes plus the
  // data, held to what the 32-bit field can carry.
  PutLe32(b, 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(36 + data, 0xFFFFFFFFu)));
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  PutLe32(b, 16, 16);
  PutLe16(b, 20, 1);
  PutLe16(b, 22, static_cast<std::uint16_t>(channels));
  PutLe32(b, 24, rate);
  PutLe32(b, 28, rate * static_cast<std::uint32_t>(channels * bits / 8));
  PutLe16(b, 32, static_cast<std::uint16_t>(channels * bits / 8));
  PutLe16(b, 34, static_cast<std::uint16_t>(bits));
  std::copy_n("data", 4, b.begin() + 36);
  PutLe32(b, 40, static_cast<std::uint32_t>(data));
  // 8-bit PCM is unsigned with its middle at 0x80, while wider samples are signed, so silence is 0
  // for them.
  if (!headerOnly) b.resize(44 + data, bits == 8 ? static_cast<char>(0x80) : 0);
  return b;
}
