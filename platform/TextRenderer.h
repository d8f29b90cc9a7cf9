// Turns text into pixel cells with the game's font, found through fontconfig.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One rendered text: its cell (advance width by line height) and which pixels of the cell are ink.
struct TextCell {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // width * height entries, 1 where the glyphs paint
  // The cell in the colours it was last drawn in (0xAARRGGBB), so that drawing it again in the same
  // colours copies whole rows; the canvas fills it.
  mutable std::vector<std::uint32_t> painted;
  mutable std::uint32_t paintedInk = 0;
  mutable std::uint32_t paintedPaper = 0;
};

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

  // The text at an em height of pixelHeight pixels. The result stays valid until the next call.
  const TextCell& Render(int pixelHeight, std::string_view text);
  // The family actually used; empty when no font could be opened at all.
  const std::string& Family() const;
  bool FoundRequestedFamily() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
