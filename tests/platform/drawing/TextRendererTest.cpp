// Where the letters of a text stand in its cell: on the game's rows, whichever release of the font file and
// of the libraries that draw it this machine has.
#include <gtest/gtest.h>

#include <string>

#include "platform/drawing/TextRenderer.h"

namespace {

constexpr std::uint32_t kInk = 0xFFFFFF00u;
constexpr std::uint32_t kPaper = 0xFF000000u;

// The first and last rows of a cell that hold ink, or {-1, -1} for none.
struct InkRows {
  int first = -1;
  int last = -1;
};

InkRows RowsWithInk(const TextCell& cell, int fromColumn = 0, int toColumn = -1) {
  if (toColumn < 0) toColumn = cell.width;
  InkRows rows;
  for (int y = 0; y < cell.height; ++y)
    for (int x = fromColumn; x < toColumn; ++x)
      if (cell.pixels[static_cast<std::size_t>(y * cell.width + x)] == kInk) {
        if (rows.first < 0) rows.first = y;
        rows.last = y;
        break;
      }
  return rows;
}

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(text.FoundRequestedFamily()) << "the game's font " << TextRenderer::kFamily
                                             << " is not installed (" << TextRenderer::kPackage << ")";
  }
  TextRenderer& text = TextRenderer::Shared();
};

TEST(TextRows, CellAndBaselineForTheGamesThreeSizes) {
  struct Case {
    int em, height, baseline;
  };
  for (const Case c : {Case{13, 15, 13}, Case{24, 28, 23}, Case{31, 36, 29}, Case{1, 2, 1}}) {
    SCOPED_TRACE(c.em);
    EXPECT_EQ(TextRowsAt(c.em).height, c.height);
    EXPECT_EQ(TextRowsAt(c.em).baseline, c.baseline);
  }
}

// The game's texts at the sizes it draws them: the cell as tall as the game's rows say, the ink inside it,
// from the tallest letter's top to the baseline or, where a letter hangs below, to its lowest row.
TEST_F(TextRendererTest, TextsStandOnTheGamesRows) {
  struct Case {
    int em;
    const char* text;
    InkRows ink;
  };
  const Case cases[] = {
      {13, "H", {4, 12}},
      {13, "<S>ound   Off", {3, 12}},
      {13, "1        2", {4, 12}},
      {24, "H", {6, 22}},
      {24, "Press 1 or 2 ", {6, 22}},
      {24, "Press Space to begin...", {5, 27}},
      {24, "(10.00)", {5, 27}},
      {31, "H", {7, 28}},
      {31, "  10", {7, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.em) + " px \"" + c.text + "\"");
    const TextCell& cell = text.Render(c.em, c.text, kInk, kPaper);
    ASSERT_EQ(cell.height, TextRowsAt(c.em).height);
    ASSERT_EQ(cell.pixels.size(), static_cast<std::size_t>(cell.width * cell.height));
    const InkRows rows = RowsWithInk(cell);
    EXPECT_EQ(rows.first, c.ink.first);
    EXPECT_EQ(rows.last, c.ink.last);
  }
}

// A letter that reaches above the font's ascent (the accented capitals) makes the drawing library start the
// text lower on its surface; the baseline stays where it was all the same.
TEST_F(TextRendererTest, TallLettersLeaveTheBaselineInPlace) {
  for (const int em : {13, 24, 31}) {
    SCOPED_TRACE(em);
    const int stem = text.Measure(em, "H").width / 3;  // the columns of the H's left stem and a little more
    const TextCell& plain = text.Render(em, "HO", kInk, kPaper);
    const int plainBottom = RowsWithInk(plain, 0, stem).last;
    const TextCell& tall = text.Render(em, "H\xC3\x85\xC3\x96", kInk, kPaper);  // "HÅÖ"
    EXPECT_EQ(RowsWithInk(tall, 0, stem).last, plainBottom);
    EXPECT_EQ(plainBottom, TextRowsAt(em).baseline - 1);
  }
}

TEST_F(TextRendererTest, ABlankHasACellAndNoInk) {
  const TextCell& cell = text.Render(24, "    ", kInk, kPaper);
  EXPECT_GT(cell.width, 0);
  EXPECT_EQ(cell.height, TextRowsAt(24).height);
  EXPECT_EQ(RowsWithInk(cell).first, -1);
}

}  // namespace
