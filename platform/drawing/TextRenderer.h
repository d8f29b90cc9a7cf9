// Turns text into pixel cells with the game's font, found through fontconfig.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One rendered text in two colours: its cell (advance width by line height), row by row.
struct TextCell {
  int width = 0;
  int height = 0;
  // width * height entries, 0xAARRGGBB: the ink colour where the glyphs paint, the paper colour elsewhere
  std::vector<std::uint32_t> pixels;
};

// The size of a text's cell.
struct TextSize {
  int width = 0;
  int height = 0;
};

// Where a text's letters stand in its cell, for an em height in pixels: the cell's height, and the row of its
// baseline counted from the cell's top.
struct TextRows {
  int height = 0;
  int baseline = 0;
};

// The game's rows for an em height: a cell 1.15 em tall, the baseline 0.928 em below its top, each rounded up
// (15 and 13 rows at 13 pixels, 28 and 23 at 24, 36 and 29 at 31). They come from the em alone, not from the
// font file's ascender and line-height fields, which changed between releases of the same font (Debian 13's
// file sets every text 3 rows higher in its cell than Debian 12's) while its letters stayed the same.
constexpr TextRows TextRowsAt(int pixelHeight) {
  return {(pixelHeight * 115 + 99) / 100, (pixelHeight * 928 + 999) / 1000};
}

class TextRenderer {
 public:
  // The face every canvas font is drawn with.
  static constexpr const char* kFamily = "Liberation Sans Narrow";
  // The Debian package that has it: its own from Debian 13 on, part of fonts-liberation before.
  static constexpr const char* kPackage =
      "fonts-liberation-sans-narrow (Debian 13) or fonts-liberation (Debian 12)";

  // Finds the font for the fontconfig pattern; when its family is not installed, says so on stderr
  // (naming the package to install) and uses fontconfig's nearest match.
  explicit TextRenderer(const std::string& pattern = std::string(kFamily) + ":style=Regular");
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The renderer all canvases share.
  static TextRenderer& Shared();

  // The text at an em height of pixelHeight pixels, its glyphs in `ink` on `paper` (0xAARRGGBB). Texts are
  // kept, each in the colours it was last asked for, so that drawing one again costs a look-up. The result
  // stays valid until the next call.
  const TextCell& Render(int pixelHeight, std::string_view text, std::uint32_t ink, std::uint32_t paper);
  // The size of the cell Render gives for the text.
  TextSize Measure(int pixelHeight, std::string_view text);
  // The family actually used; empty when no font could be opened at all.
  const std::string& Family() const;
  // Whether the family asked for is the one used (false: a nearest match stands in, or no font at all).
  bool FoundRequestedFamily() const;
  // Where the font comes with the program (Windows) and its file is missing: what the system's box is to say
  // (which file, from where, how to restore it), which is then not written to stderr here; else empty.
  const std::string& MissingFont() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
