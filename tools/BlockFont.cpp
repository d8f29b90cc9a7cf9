// The block lettering's glyph grids and the test of which triangles of a cell are filled.
#include "tools/BlockFont.h"

#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr Glyph kO{{
    "4#####3",
    "#######",
    "##1.2##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##3.4##",
    "#######",
    "2#####1",
}};

constexpr Glyph kR{{
    "######3",
    "#######",
    "##..2##",
    "##..4##",
    "#######",
    "######1",
    "##2##3.",
    "##.2##3",
    "##..2##",
    "##...##",
}};

constexpr Glyph kV{{
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##3.4##",
    "2##v##1",
    ".2###1.",
    "..2#1..",
}};

constexpr Glyph kE{{
    "#######",
    "#######",
    "##.....",
    "##.....",
    "######.",
    "######.",
    "##.....",
    "##.....",
    "#######",
    "#######",
}};

constexpr Glyph kX{{
    "##...##",
    "##3.4##",
    "2##v##1",
    ".2###1.",
    "..###..",
    "..###..",
    ".4###3.",
    "4##^##3",
    "##1.2##",
    "##...##",
}};

}  // namespace

const Glyph* GlyphFor(char letter) {
  switch (letter) {
    case 'O':
      return &kO;
    case 'R':
      return &kR;
    case 'V':
      return &kV;
    case 'E':
      return &kE;
    case 'X':
      return &kX;
    default:
      return nullptr;
  }
}

bool CellCovers(char code, double u, double v) {
  // Which of the four triangles cut by the diagonals holds the point.
  const bool belowMain = v > u;        // below the top-left to bottom-right diagonal
  const bool belowAnti = u + v > 1.0;  // below the top-right to bottom-left diagonal
  const bool top = !belowMain && !belowAnti;
  const bool bottom = belowMain && belowAnti;
  const bool left = belowMain && !belowAnti;
  const bool right = !belowMain && belowAnti;
  switch (code) {
    case '#':
      return true;
    case '.':
      return false;
    case '1':
      return top || left;
    case '2':
      return top || right;
    case '3':
      return bottom || left;
    case '4':
      return bottom || right;
    case 'v':
      return !top;
    case '^':
      return !bottom;
    default:
      throw std::invalid_argument(std::string("unknown glyph cell code '") + code + "'");
  }
}

}  // namespace assetgen
