// Encodes a picture as a bottom-up 24-bit Windows bitmap.
#include "tools/BmpWriter.h"

#include "tools/ByteWriter.h"

namespace assetgen {

// Builds the file front to back by appending: file header, info header, then pixel rows. No field
// is patched later, so all sizes are worked out before the first byte, and the order of the Put
// calls is the file layout itself.
std::vector<std::uint8_t> EncodeBmp(const Image& image) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  constexpr std::uint32_t kInfoHeaderSize = 40;
  constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

  const auto width = static_cast<std::uint32_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  // Rounds up to a multiple of four: a width of 50 gives 150 bytes, and 153 with the low two bits
  // cleared is 152.
  const std::uint32_t rowBytes = (width * 3U + 3U) & ~3U;
  const std::uint32_t pixelBytes = rowBytes * height;
  const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<std::uint8_t> out;
  out.reserve(pixelOffset + pixelBytes);

  PutTag(out, "BM");
  PutU32(out, pixelOffset + pixelBytes);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU32(out, pixelOffset);

  PutU32(out, kInfoHeaderSize);
  PutU32(out, width);
  PutU32(out, height);  // positive: bottom-up
  PutU16(out, 1);       // planes
  PutU16(out, 24);      // bits per pixel
  PutU32(out, 0);       // no compression
  PutU32(out, pixelBytes);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // important colours

  // The last row goes first, matching the positive height in the header.
  for (int y = image.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb& p = image.At(x, y);
      // The format stores blue first, then green and red.
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    // Width 50 runs from 150 to 152, adding two zero bytes.
    for (std::uint32_t pad = width * 3U; pad < rowBytes; ++pad) {
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace assetgen
