#include "BmpWriter.h"

#include "ByteWriter.h"

namespace assetgen {

std::vector<std::uint8_t> encodeBmp(const Image& image) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  constexpr std::uint32_t kInfoHeaderSize = 40;
  constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

  const auto width = static_cast<std::uint32_t>(image.width());
  const auto height = static_cast<std::uint32_t>(image.height());
  const std::uint32_t rowBytes = (width * 3U + 3U) & ~3U;
  const std::uint32_t pixelBytes = rowBytes * height;
  const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<std::uint8_t> out;
  out.reserve(pixelOffset + pixelBytes);

  putTag(out, "BM");
  putU32(out, pixelOffset + pixelBytes);
  putU16(out, 0);
  putU16(out, 0);
  putU32(out, pixelOffset);

  putU32(out, kInfoHeaderSize);
  putU32(out, width);
  putU32(out, height);  // positive: bottom-up
  putU16(out, 1);       // planes
  putU16(out, 24);      // bits per pixel
  putU32(out, 0);       // no compression
  putU32(out, pixelBytes);
  putU32(out, kPixelsPerMetre);
  putU32(out, kPixelsPerMetre);
  putU32(out, 0);  // colours used
  putU32(out, 0);  // important colours

  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb& p = image.at(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    for (std::uint32_t pad = width * 3U; pad < rowBytes; ++pad) {
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace assetgen
