// Formats the window icon's pixels as the C++ array fragment the game compiles in.
#include "tools/IconInclude.h"

#include <cstddef>
#include <stdexcept>

namespace assetgen {

namespace {

// Walks the nibbles from the highest down and keeps leading zeros, so each word has eight digits:
// 0x1A becomes 0x0000001A.
void AppendHex(std::string& out, std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "0x";
  for (int shift = 28; shift >= 0; shift -= 4) {
    out += kDigits[(v >> shift) & 0xFU];
  }
}

}  // namespace

std::string FormatIconInclude(const ArgbImage& icon) {
  // One size constant serves as both width and height of the emitted array, so the picture has to
  // be square and its pixel count has to match the declared length.
  if (icon.width != icon.height ||
      icon.pixels.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
    throw std::invalid_argument("the window icon must be a square picture");
  }
  const std::string size = std::to_string(icon.width);
  std::string out;
  out += "// Window icon of the game, made by tools/assetgen: " + size + " x " + size +
         " pixels, 0xAARRGGBB, row by row from the top.\n";
  out += "constexpr int kRudoIconSize = " + size + ";\n";
  out += "constexpr std::uint32_t kRudoIconPixels[kRudoIconSize * kRudoIconSize] = {\n";
  constexpr std::size_t kPerLine = 8;
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    if (i % kPerLine == 0) {
      out += "   ";
    }
    out += ' ';
    AppendHex(out, icon.pixels[i]);
    out += ',';
    // The second test ends a short last line: a 3 x 3 icon has nine pixels, so lines end after i =
    // 7 and i = 8.
    if (i % kPerLine == kPerLine - 1 || i + 1 == icon.pixels.size()) {
      out += '\n';
    }
  }
  out += "};\n";
  return out;
}

}  // namespace assetgen
