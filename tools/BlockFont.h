// The chunky block lettering of the game's name.
//
// Each glyph is a grid of cells. A cell is split by its two diagonals into four triangles
// (top, right, bottom, left), and each character says which of them are solid, so letters get
// clean 45-degree corners and diagonals:
//   '#' all four      '.' none
//   '1' top + left (the top-left half)      '2' top + right (the top-right half)
//   '3' bottom + left (the bottom-left half) '4' bottom + right (the bottom-right half)
//   'v' all but the top  '^' all but the bottom
#pragma once

#include <array>
#include <string_view>

namespace assetgen {

inline constexpr int kGlyphColumns = 7;
inline constexpr int kGlyphRows = 10;

using Glyph = std::array<std::string_view, kGlyphRows>;

// The glyph of an upper-case letter; only the letters of the game's name are drawn.
const Glyph* GlyphFor(char letter);

// Whether the point (u, v) of a cell, each from 0 to 1 (v downwards), is solid for `code`.
bool CellCovers(char code, double u, double v);

}  // namespace assetgen
