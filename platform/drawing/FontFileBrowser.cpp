// The font in a page, which has no fontconfig: the page puts the game's font file at a place of its own.
#include "platform/drawing/FontFile.h"

namespace {
// Where the page puts the font before the program starts.
constexpr const char* kPageFontFile = "/fonts/LiberationSansNarrow-Regular.ttf";
}  // namespace

FontFile FindFont(const std::string& pattern) {
  return {kPageFontFile, pattern.substr(0, pattern.find(':')), {}};
}
