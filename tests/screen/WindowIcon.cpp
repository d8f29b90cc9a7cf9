// Reads the icons of a window's property and of PNG files (through libpng), and compares them pixel by pixel.
#include "screen/WindowIcon.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

#include "support/PngBytes.h"

namespace {

std::string SizeText(const IconPicture& icon) {
  return std::to_string(icon.width) + " x " + std::to_string(icon.height);
}

std::string Hex(std::uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(pixel));
  return text;
}

// The top byte is the alpha: 00FFFFFF and 00000000 count as the same, while 01FFFFFF and 01000000
// do not.
bool SamePixel(std::uint32_t a, std::uint32_t b) {
  return a == b || ((a >> 24) == 0 && (b >> 24) == 0);
}

// Gives the first picture of that size, or nullptr. The pointer leads into `icons`, so it holds
// only while that vector lives unchanged.
const IconPicture* OfSize(const std::vector<IconPicture>& icons, const IconPicture& like) {
  for (const IconPicture& icon : icons)
    if (icon.width == like.width && icon.height == like.height) return &icon;
  return nullptr;
}

}  // namespace

std::vector<IconPicture> IconsOfProperty(const std::vector<unsigned long>& values) {
  std::vector<IconPicture> icons;
  std::size_t at = 0;
  while (at < values.size()) {
    if (values.size() - at < 2) throw std::runtime_error("the icon property ends inside a picture's size");
    const unsigned long w = values[at];
    const unsigned long h = values[at + 1];
    // The upper bound also keeps w * h at 16,777,216 or less, so the products below cannot
    // overflow and both sides fit an int.
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
      throw std::runtime_error("the icon property has a picture of " + std::to_string(w) + " x " +
                               std::to_string(h));
    at += 2;
    // Divides what is left instead of multiplying the sides. With 10 values left and a 4 x 3
    // picture, 10 / 4 = 2 whole rows, fewer than 3, so it is refused before any pixel is read.
    if ((values.size() - at) / w < h)
      throw std::runtime_error("the icon property ends inside its " + std::to_string(w) + " x " +
                               std::to_string(h) + " picture");
    IconPicture icon{static_cast<int>(w), static_cast<int>(h), {}};
    icon.argb.reserve(w * h);
    // A value arrives in an unsigned long, which may be wider than 32 bits; the cast keeps the low
    // 32, the pixel.
    for (std::size_t i = 0; i < w * h; ++i) icon.argb.push_back(static_cast<std::uint32_t>(values[at + i]));
    at += w * h;
    icons.push_back(std::move(icon));
  }
  return icons;
}

IconPicture ReadIconPng(const std::string& path) {
  const PngBytes rgba = ReadPngBytes(path, PNG_FORMAT_RGBA);
  IconPicture icon{rgba.width, rgba.height, {}};
  const std::vector<std::uint8_t>& b = rgba.bytes;
  // The bytes come as red, green, blue, alpha and are packed with the alpha on top: 11 22 33 FF
  // becomes FF112233.
  for (std::size_t i = 0; i + 3 < b.size(); i += 4)
    icon.argb.push_back(static_cast<std::uint32_t>(b[i + 3]) << 24 | static_cast<std::uint32_t>(b[i]) << 16 |
                        static_cast<std::uint32_t>(b[i + 1]) << 8 | b[i + 2]);
  return icon;
}

// Works in two passes: first the shipped sizes that are not shown, then each shown picture against
// the shipped one of its size. With nothing shown, the first sentence is followed by one for each
// shipped picture.
std::vector<std::string> IconDifferences(const std::vector<IconPicture>& shown,
                                         const std::vector<IconPicture>& shipped) {
  std::vector<std::string> differences;
  if (shown.empty()) differences.push_back("the window shows no icon");
  for (const IconPicture& icon : shipped)
    if (!OfSize(shown, icon)) differences.push_back("the shipped " + SizeText(icon) + " icon is not shown");
  for (const IconPicture& icon : shown) {
    const IconPicture* own = OfSize(shipped, icon);
    if (!own) {
      differences.push_back("the window shows a " + SizeText(icon) + " icon, which is not shipped");
      continue;
    }
    int differing = 0;
    std::string first;
    // One index serves both pictures, which relies on each argb holding width x height pixels,
    // since only the sizes were matched.
    for (std::size_t i = 0; i < icon.argb.size(); ++i) {
      if (SamePixel(icon.argb[i], own->argb[i])) continue;
      // The count goes up for each differing pixel, but only the first is described. In a picture
      // 16 wide, index 35 is reported as 3,2.
      if (differing++ == 0)
        first = " (the first at " + std::to_string(i % static_cast<std::size_t>(icon.width)) + "," +
                std::to_string(i / static_cast<std::size_t>(icon.width)) + ": " + Hex(icon.argb[i]) +
                " shown, " + Hex(own->argb[i]) + " shipped)";
    }
    if (differing > 0)
      differences.push_back("the " + SizeText(icon) + " icon shown differs from the shipped one in " +
                            std::to_string(differing) + " of " + std::to_string(icon.argb.size()) +
                            " pixels" + first);
  }
  return differences;
}
