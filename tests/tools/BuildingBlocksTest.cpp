// The pieces the assets are made from: the bitmap and wave writers, the block font and the
// seeded noise.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/AssetFiles.h"
#include "tools/BlockFont.h"
#include "tools/BmpWriter.h"
#include "tools/Noise.h"
#include "tools/WavWriter.h"

namespace {

struct Size {
  int width;
  int height;
};

void PrintTo(const Size& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class BmpWriterSize : public ::testing::TestWithParam<Size> {};

// Every width modulo four, so each amount of row padding is covered.
TEST_P(BmpWriterSize, RoundTripsPixelsWithPaddedRows) {
  const auto [w, h] = GetParam();
  assetgen::Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red follows the column, green the row and blue both, so swapped channels, mirrored columns
      // or flipped rows give wrong values. The sizes below are small enough that nothing wraps:
      // the largest red is 40 * 4 + 1 = 161 and the smallest blue 255 - 7 * 7 = 206.
      image.At(x, y) = {static_cast<std::uint8_t>(40 * x + 1), static_cast<std::uint8_t>(60 * y + 2),
                        static_cast<std::uint8_t>(255 - 7 * (x + y))};
    }
  }
  const assettest::Bitmap bmp = assettest::parseBitmap(assetgen::EncodeBmp(image));
  // A row takes three bytes a pixel, rounded up to a multiple of four. Width 5 needs 15 bytes and
  // gets (15 + 3) / 4 * 4 = 16; width 4 needs 12 and stays at 12.
  const std::size_t stride = static_cast<std::size_t>((w * 3 + 3) / 4 * 4);
  // The 54 bytes are the 14-byte file header and the 40-byte info header. A 5 x 4 picture
  // therefore takes 54 + 16 * 4 = 118 bytes.
  EXPECT_EQ(bmp.fileSize, 54 + stride * static_cast<std::size_t>(h));
  EXPECT_EQ(bmp.fileSizeField, bmp.fileSize);
  EXPECT_EQ(bmp.width, w);
  EXPECT_EQ(bmp.height, h);
  EXPECT_TRUE(bmp.rowPaddingIsZero);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const assetgen::Rgb& want = image.At(x, y);
      const assettest::Pixel got = bmp.at(x, y);
      EXPECT_EQ(got, (assettest::Pixel{want.r, want.g, want.b})) << x << "," << y;
    }
  }
}

// In this order the rows end in 1, 2, 3, 0 and 1 bytes of padding.
INSTANTIATE_TEST_SUITE_P(Widths, BmpWriterSize,
                         ::testing::Values(Size{1, 1}, Size{2, 3}, Size{3, 2}, Size{4, 1}, Size{5, 4}),
                         [](const auto& param) {
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

TEST(WavWriter, RoundTripsSamplesAndDescribesThem) {
  // The empty list must still give a whole file with a data size of zero. The other list holds
  // both ends of the 16-bit range and the values either side of zero, where a slip in sign or byte
  // order would show.
  for (const std::vector<std::int16_t>& samples :
       {std::vector<std::int16_t>{}, std::vector<std::int16_t>{0, 1, -1, 32767, -32768, 1234, -4321}}) {
    const std::vector<std::uint8_t> bytes = assetgen::EncodeWav(samples, 11025);
    const assettest::Wave wav = assettest::parseWave(bytes);
    // The RIFF size counts what follows it, so the four-byte tag and the size field itself are
    // left out.
    EXPECT_EQ(wav.riffSizeField, bytes.size() - 8);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 11025U);
    // Bytes a second: 11025 samples, one channel, two bytes each.
    EXPECT_EQ(wav.byteRate, 22050U);
    EXPECT_EQ(wav.bitsPerSample, 16);
    // Seven samples take 14 bytes. Two bytes a sample is always an even number, so the data needs
    // no pad byte.
    EXPECT_EQ(wav.dataSizeField, samples.size() * 2);
    EXPECT_EQ(wav.samples, samples);
  }
}

// One question to the font: does the cell with this code have ink at the point (u, v)? Both run
// from 0 to 1 across the cell, with v growing downwards, so (0.5, 0.1) is near the top edge.
struct CellCase {
  char code;
  double u;
  double v;
  bool covered;
};

void PrintTo(const CellCase& c, std::ostream* os) {
  *os << "'" << c.code << "' at " << c.u << "," << c.v;
}

class BlockFontCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(BlockFontCell, CoversTheTrianglesItsCodeNames) {
  const CellCase& c = GetParam();
  EXPECT_EQ(assetgen::CellCovers(c.code, c.u, c.v), c.covered)
      << "code '" << c.code << "' at " << c.u << "," << c.v;
}

// Probe points near the middle of each edge: they lie in the top, right, bottom and left
// triangles of the cell.
INSTANTIATE_TEST_SUITE_P(Codes, BlockFontCell,
                         ::testing::Values(CellCase{'#', 0.5, 0.1, true}, CellCase{'#', 0.5, 0.9, true},
                                           CellCase{'.', 0.5, 0.1, false}, CellCase{'.', 0.1, 0.5, false},
                                           CellCase{'1', 0.5, 0.1, true}, CellCase{'1', 0.1, 0.5, true},
                                           CellCase{'1', 0.9, 0.5, false}, CellCase{'1', 0.5, 0.9, false},
                                           CellCase{'2', 0.5, 0.1, true}, CellCase{'2', 0.9, 0.5, true},
                                           CellCase{'2', 0.1, 0.5, false}, CellCase{'3', 0.5, 0.9, true},
                                           CellCase{'3', 0.1, 0.5, true}, CellCase{'3', 0.9, 0.5, false},
                                           CellCase{'4', 0.5, 0.9, true}, CellCase{'4', 0.9, 0.5, true},
                                           CellCase{'4', 0.5, 0.1, false}, CellCase{'v', 0.5, 0.1, false},
                                           CellCase{'v', 0.1, 0.5, true}, CellCase{'v', 0.5, 0.9, true},
                                           CellCase{'^', 0.5, 0.9, false}, CellCase{'^', 0.9, 0.5, true},
                                           CellCase{'^', 0.5, 0.1, true}));

TEST(BlockFont, SpellsTheGameNameWithWellFormedGlyphs) {
  for (const char letter : std::string("ORVEX")) {
    const assetgen::Glyph* glyph = assetgen::GlyphFor(letter);
    ASSERT_NE(glyph, nullptr) << letter;
    // Counts the cells with ink at their centre, as a rough measure of how much of the letter is
    // filled.
    int solid = 0;
    for (const std::string_view row : *glyph) {
      ASSERT_EQ(row.size(), static_cast<std::size_t>(assetgen::kGlyphColumns)) << letter;
      for (const char code : row) {
        // CellCovers throws on a code it doesn't know, so asking about each character also proves
        // that the glyph is spelled with known codes.
        EXPECT_NO_THROW(solid += assetgen::CellCovers(code, 0.5, 0.5) ? 1 : 0) << letter;
      }
    }
    // Bold letters: a good part of the grid is ink, but not all of it.
    EXPECT_GT(solid, assetgen::kGlyphColumns * assetgen::kGlyphRows / 3) << letter;
    EXPECT_LT(solid, assetgen::kGlyphColumns * assetgen::kGlyphRows) << letter;
  }
  // The two lookups fail in different ways: a letter without a glyph gives a null pointer, which
  // callers must test for, while an unknown cell code throws.
  EXPECT_EQ(assetgen::GlyphFor('Q'), nullptr);
  EXPECT_THROW(assetgen::CellCovers('?', 0.5, 0.5), std::invalid_argument);
}

// Two generators with the same seed are stepped together and must agree at each step, while the
// third, seeded one higher, has to differ from them at least once.
TEST(Noise, SameSeedSameSequenceOtherSeedOtherSequence) {
  assetgen::Rng a(42);
  assetgen::Rng b(42);
  assetgen::Rng c(43);
  std::set<std::uint64_t> seen;
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t va = a.Next();
    EXPECT_EQ(va, b.Next());
    // Once a difference is found, the short circuit stops drawing from `c`. That is enough, as one
    // unequal value settles the question.
    differs = differs || va != c.Next();
    seen.insert(va);
  }
  EXPECT_TRUE(differs);
  // A repeat within the first hundred values would leave the set smaller than 100.
  EXPECT_EQ(seen.size(), 100U);
}

// The fixed seed makes the same 2000 rounds of points come up on each run, so a failure can be
// repeated.
TEST(Noise, StaysInRangeAndPassesThroughTheLatticeValues) {
  assetgen::Rng rng(7);
  for (int i = 0; i < 2000; ++i) {
    const double u = rng.Unit();
    // Unit may return 0 but not 1, and Below(13) gives 0 to 12. The noise functions are allowed
    // both ends of their range, hence EXPECT_LE for them.
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    const int n = rng.Below(13);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 13);
    // The range reaches below zero so that noise at negative coordinates is tested too.
    const double x = rng.Range(-50.0, 50.0);
    const double y = rng.Range(-50.0, 50.0);
    const double v = assetgen::ValueNoise(x, y, 5U);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
    const double f = assetgen::FractalNoise(x, y, 5U, 4);
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 1.0);
  }
  for (int x = -3; x <= 3; ++x) {
    for (int y = -3; y <= 3; ++y) {
      // At whole coordinates there is nothing to blend, so the noise must equal the lattice value
      // there. The loops try 49 points, negative ones among them, and EXPECT_DOUBLE_EQ leaves room
      // for rounding in the last bits.
      EXPECT_DOUBLE_EQ(assetgen::ValueNoise(x, y, 9U), assetgen::LatticeValue(x, y, 9U));
    }
  }
}

}  // namespace
