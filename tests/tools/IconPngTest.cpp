// The PNG writer and the icon theme pictures: the files parse as any PNG reader would read them,
// hold exactly the window icon's pixels, and the committed ones are what the generator makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/AssetFiles.h"
#include "tools/Art.h"
#include "tools/AssetSet.h"
#include "tools/PngWriter.h"

#include <zlib.h>

namespace committed_icon {
#include ORVEX_ICON_INC
}  // namespace committed_icon

namespace {

using assettest::Rgba;

// Turns the icon's packed colour into the byte order PNG uses: 0x80ABCDEF becomes red 0xAB, green
// 0xCD, blue 0xEF and alpha 0x80.
Rgba rgbaOf(std::uint32_t argb) {
  return {static_cast<std::uint8_t>((argb >> 16) & 0xFFU), static_cast<std::uint8_t>((argb >> 8) & 0xFFU),
          static_cast<std::uint8_t>(argb & 0xFFU), static_cast<std::uint8_t>(argb >> 24)};
}

// Puts commas between the items for a failure message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) {
    out += (out.empty() ? "" : ", ") + s;
  }
  return out;
}

// ---- checksums -------------------------------------------------------------------------------

struct ChecksumCase {
  std::string name;
  std::vector<std::uint8_t> data;
  std::uint32_t crc;
  // The low half is one plus the sum of the bytes, and the high half adds up the low half after
  // each byte. For "a", which is 97, both come to 98, hence 0x00620062; for no data only the
  // starting 1 is left.
  std::uint32_t adler;
};

void PrintTo(const ChecksumCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

class Checksums : public ::testing::TestWithParam<ChecksumCase> {};

// The writer's table-driven CRC, and the tests' slow CRC and Adler-32, all agree with the
// published check values.
TEST_P(Checksums, MatchKnownValues) {
  // The two reference functions are held to known values here because later tests lean on them:
  // `fixIdatCrc`, for one, repairs files with referenceCrc32.
  const ChecksumCase& c = GetParam();
  EXPECT_EQ(assetgen::Crc32(c.data.data(), c.data.size()), c.crc);
  EXPECT_EQ(assettest::referenceCrc32(c.data.data(), c.data.size()), c.crc);
  EXPECT_EQ(assettest::referenceAdler32(c.data.data(), c.data.size()), c.adler);
}

// The last case can be checked by hand in its low half: 100000 * 255 + 1 = 25500001, which leaves
// 12332, or 0x302C, when divided by 65521.
INSTANTIATE_TEST_SUITE_P(
    Known, Checksums,
    ::testing::Values(
        ChecksumCase{"Empty", {}, 0x00000000U, 0x00000001U},
        ChecksumCase{"OneLetter", bytesOf("a"), 0xE8B7BE43U, 0x00620062U},
        ChecksumCase{"Abc", bytesOf("abc"), 0x352441C2U, 0x024D0127U},
        ChecksumCase{"Digits", bytesOf("123456789"), 0xCBF43926U, 0x091E01DEU},
        ChecksumCase{"Wikipedia", bytesOf("Wikipedia"), 0xADAAC02EU, 0x11E60398U},
        ChecksumCase{"Fox", bytesOf("The quick brown fox jumps over the lazy dog"), 0x414FA339U, 0x5BDC0FDAU},
        // Long enough that the Adler sums must be reduced on the way.
        ChecksumCase{"ManyFullBytes", std::vector<std::uint8_t>(100000, 0xFF), 0x68C6CEC4U, 0x149A302CU}),
    [](const auto& param) { return param.param.name; });

// ---- the writer ------------------------------------------------------------------------------

struct PngSize {
  int width;
  int height;
};

void PrintTo(const PngSize& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

// A picture where every channel of neighbouring pixels differs, alpha runs through 0 and 255,
// and colour under zero alpha is kept, so any mix-up of channels, rows or order shows.
assetgen::ArgbImage pattern(int w, int h) {
  // The pixel list starts empty and the loops append row by row, so it ends with exactly w * h
  // entries in the order the writer expects.
  assetgen::ArgbImage image{w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The first pixel has alpha 0 but red 3, green 100 and blue 255. A writer that cleared or
      // premultiplied colour under zero alpha would lose those values.
      const std::uint32_t a = static_cast<std::uint32_t>(x * 37 + y * 11) & 0xFFU;
      const std::uint32_t r = static_cast<std::uint32_t>(x * 5 + 3) & 0xFFU;
      const std::uint32_t g = static_cast<std::uint32_t>(y * 7 + 100) & 0xFFU;
      // In the larger pictures this goes below zero. The cast and the mask bring it back into a
      // byte: x = 200 and y = 99 give -44, which becomes 212.
      const std::uint32_t b = static_cast<std::uint32_t>(255 - x - y) & 0xFFU;
      image.pixels.push_back((a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return image;
}

class PngWriterSize : public ::testing::TestWithParam<PngSize> {};

TEST_P(PngWriterSize, WritesASoundRgbaFileHoldingEveryPixel) {
  const auto [w, h] = GetParam();
  const assetgen::ArgbImage image = pattern(w, h);
  const assettest::Png png = assettest::parsePng(assetgen::EncodePng(image));
  // The file's structure comes first. If it is broken, the list of problems explains the
  // mismatches that may follow.
  EXPECT_TRUE(assettest::pngProblems(png).empty()) << joined(assettest::pngProblems(png));

  EXPECT_EQ(png.width, static_cast<std::uint32_t>(w));
  EXPECT_EQ(png.height, static_cast<std::uint32_t>(h));
  // Each row is one filter byte and four bytes a pixel. A 3 x 2 picture has 2 * (1 + 12) = 26
  // bytes before compression, and the 16384 x 1 picture has 65537.
  const std::size_t raw = static_cast<std::size_t>(h) * (1 + 4 * static_cast<std::size_t>(w));
  // These sizes are asserted and not just expected, so that the pixel loop below can't run past
  // the end of either list.
  ASSERT_EQ(png.inflated.size(), raw);
  ASSERT_EQ(png.rowFilters.size(), static_cast<std::size_t>(h));
  // Filter 0 means the row is stored as it is. This holds the writer to using no other filter.
  EXPECT_TRUE(std::all_of(png.rowFilters.begin(), png.rowFilters.end(), [](auto f) { return f == 0; }));
  ASSERT_EQ(png.pixels.size(), image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    ASSERT_EQ(png.pixels[i], rgbaOf(image.pixels[i])) << "pixel " << i % w << "," << i / w;
  }
}

// From a single pixel to pictures whose rows are longer than zlib's 32 KiB window (16384 x 1)
// or whose data takes several deflate blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterSize,
                         ::testing::Values(PngSize{1, 1}, PngSize{2, 3}, PngSize{3, 2}, PngSize{5, 4},
                                           PngSize{64, 255}, PngSize{16384, 1}, PngSize{200, 100},
                                           PngSize{300, 300}),
                         [](const auto& param) {
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

TEST(PngWriter, RefusesEmptyOrMisshapenPictures) {
  // The count of pixels isn't enough to refuse all of these. A 0 x 0 picture with no pixels adds
  // up, and so does -1 x -1 with one pixel, since the product of the sides is 1; the sides
  // themselves must be looked at. The last two have one pixel too few and one too many.
  for (const assetgen::ArgbImage& bad :
       {assetgen::ArgbImage{0, 0, {}}, assetgen::ArgbImage{0, 3, {}}, assetgen::ArgbImage{-1, -1, {1U}},
        assetgen::ArgbImage{2, 2, {1U, 2U, 3U}}, assetgen::ArgbImage{1, 1, {1U, 2U}}}) {
    EXPECT_THROW(assetgen::EncodePng(bad), std::invalid_argument)
        << bad.width << "x" << bad.height << " with " << bad.pixels.size() << " pixels";
  }
}

// ---- the reader catches broken files ---------------------------------------------------------

struct Damage {
  // One way to spoil a good file. The name also names the test, so it must be unique and hold no
  // spaces or punctuation.
  std::string name;
  // Works on the file in place and may change its length as well as its bytes.
  std::function<void(std::vector<std::uint8_t>&)> apply;
  std::string problem;  // what pngProblems must report
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// Offsets in the file of a 3 x 2 picture: signature 8 bytes, IHDR chunk 4 + 4 + 13 + 4 = 25, so the
// IDAT chunk starts at 33, its data (the zlib stream: 2 header bytes, the deflate data, the
// Adler-32) at 41.
constexpr std::size_t kIhdrData = 16;
constexpr std::size_t kIdatChunk = 33;
constexpr std::size_t kZlib = 41;

// Reads the IDAT chunk's length, highest byte first. The bytes are widened before the shift,
// because a byte of 0x80 or more shifted by 24 as a plain int would run into the sign bit. The
// value comes from the file as it is now, so after data is cut or added the length field has to be
// set before this is used again.
std::uint32_t idatLength(const std::vector<std::uint8_t>& f) {
  return (std::uint32_t{f[kIdatChunk]} << 24) | (std::uint32_t{f[kIdatChunk + 1]} << 16) |
         (std::uint32_t{f[kIdatChunk + 2]} << 8) | f[kIdatChunk + 3];
}

// Makes the IDAT checksum right again after a change, so that the reader gets past it and reports
// the fault beneath. The length field must already be correct, as it decides both how much is
// summed and where the result goes.
void fixIdatCrc(std::vector<std::uint8_t>& f) {
  const std::uint32_t length = idatLength(f);
  // A chunk's CRC covers its type and its data but not its length: it starts 4 bytes into the
  // chunk and runs for 4 + length bytes.
  const std::uint32_t crc = assettest::referenceCrc32(f.data() + kIdatChunk + 4, 4 + length);
  // Past the length field, the type and the data. With 5 bytes of data the CRC is at 33 + 8 + 5 =
  // 46.
  const std::size_t at = kIdatChunk + 8 + length;
  for (int i = 0; i < 4; ++i) {
    // The highest byte goes first: the shifts are 24, 16, 8 and 0.
    f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  }
}

// Inflates the file's pixel data, lets `change` alter the filtered rows, and writes them back
// compressed, with the IDAT chunk's length and CRC made right again.
void rewritePixelData(std::vector<std::uint8_t>& f,
                      const std::function<void(std::vector<std::uint8_t>&)>& change) {
  const std::uint32_t length = idatLength(f);
  const auto data = f.begin() + static_cast<std::ptrdiff_t>(kZlib);
  // Room for 65536 bytes, far more than the 26 of the 3 x 2 picture used here. `uncompress` takes
  // the room available in `rawSize` and leaves the size really used there.
  std::vector<std::uint8_t> raw(1U << 16);
  uLongf rawSize = raw.size();
  // A failed ASSERT leaves only this helper; the test that called it carries on, though it is
  // already marked as failed.
  ASSERT_EQ(uncompress(raw.data(), &rawSize, &*data, length), Z_OK);
  raw.resize(rawSize);
  change(raw);
  // compressBound gives the most that compression can need, so the buffer is large enough even if
  // `change` made the rows harder to compress. The real size replaces it afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  ASSERT_EQ(compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  z.resize(size);
  // Erasing makes `data` invalid, so the place to insert is worked out afresh from the start of
  // the file.
  f.erase(data, data + static_cast<std::ptrdiff_t>(length));
  f.insert(f.begin() + static_cast<std::ptrdiff_t>(kZlib), z.begin(), z.end());
  for (int i = 0; i < 4; ++i) {
    // The new length goes in before the checksum is redone, since `fixIdatCrc` reads it to find
    // its way.
    f[kIdatChunk + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z.size() >> (24 - 8 * i));
  }
  fixIdatCrc(f);
}

class DamagedPng : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPng, IsReportedBroken) {
  std::vector<std::uint8_t> file = assetgen::EncodePng(pattern(3, 2));
  // The file has to be clean before it is damaged; otherwise a problem found later might have been
  // there all along.
  ASSERT_TRUE(assettest::pngProblems(assettest::parsePng(file)).empty());
  // The damage functions write at fixed offsets. Should the writer ever put another chunk in front
  // of IDAT, this stops the test before they hit the wrong bytes.
  ASSERT_EQ(std::string(file.begin() + kIdatChunk + 4, file.begin() + kIdatChunk + 8), "IDAT");
  GetParam().apply(file);
  const std::vector<std::string> problems = assettest::pngProblems(assettest::parsePng(file));
  // Looks for the expected problem among all those reported, as one fault can cause several.
  // Changing the colour type, for instance, also makes the IHDR checksum wrong.
  EXPECT_NE(std::find(problems.begin(), problems.end(), GetParam().problem), problems.end())
      << "found only: " << joined(problems);
}

// A checksum left stale is itself the fault in the IhdrWidth case: the width's low byte goes from
// 3 to 2 and the CRC no longer fits. Where a deeper fault is wanted, the IDAT checksum is redone.
// IendMissing cuts off 12 bytes, the whole of a chunk without data, which leaves only IHDR and
// IDAT.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedPng,
    ::testing::Values(Damage{"Signature", [](auto& f) { f[1] = 'Q'; }, "signature"},
                      Damage{"IhdrWidth", [](auto& f) { f[kIhdrData + 3] ^= 1U; }, "IHDR CRC"},
                      Damage{"IendCrc", [](auto& f) { f.back() ^= 0x80U; }, "IEND CRC"},
                      Damage{"AdlerWithChunkCrcRedone",
                             [](auto& f) {
                               // The zlib stream ends with the Adler-32, so the last byte of the
                               // chunk's data is that checksum's lowest byte. The pixels still
                               // inflate to the right values.
                               f[kIdatChunk + 8 + idatLength(f) - 1] ^= 0x10U;
                               fixIdatCrc(f);
                             },
                             "Adler-32"},
                      Damage{"ZlibCheckBits",
                             [](auto& f) {
                               // The two header bytes, read as one number, must be a multiple of
                               // 31. Flipping the lowest bit changes that number by one, so it
                               // can't be a multiple any more.
                               f[kZlib + 1] ^= 0x01U;
                               fixIdatCrc(f);
                             },
                             "zlib header"},
                      Damage{"ReservedBlockType",
                             [](auto& f) {
                               // The type is in bits 1 and 2 of the first byte after the zlib
                               // header. Bit 0, which marks the last block, is left as it was.
                               f[kZlib + 2] |= 0x06U;  // BTYPE 11 in the first block's header
                               fixIdatCrc(f);
                             },
                             "deflate data: invalid block type"},
                      Damage{"DeflateDataCutShort",
                             [](auto& f) {
                               // keep the header and 3 bytes of deflate data, still a whole chunk
                               const std::uint32_t cut = idatLength(f) - 5;
                               // Everything from the sixth byte of the stream up to the chunk's
                               // CRC goes, the Adler-32 included. What stays is 2 + 3 = 5 bytes.
                               f.erase(f.begin() + static_cast<std::ptrdiff_t>(kZlib + 5),
                                       f.begin() + static_cast<std::ptrdiff_t>(kZlib + 5 + cut));
                               f[kIdatChunk] = f[kIdatChunk + 1] = f[kIdatChunk + 2] = 0;
                               // The length must say 5 before the checksum is redone, because
                               // `fixIdatCrc` finds the CRC by it; the old CRC has moved up to
                               // just that place.
                               f[kIdatChunk + 3] = 5;
                               fixIdatCrc(f);
                             },
                             "zlib stream incomplete"},
                      Damage{"RowFilter",
                             [](auto& f) {
                               // Byte 0 of the unpacked rows is the first row's filter. It can't
                               // be altered in the compressed data directly, so the rows are
                               // unpacked and packed again. PNG itself allows filter 1, but the
                               // reader reports it here.
                               rewritePixelData(f, [](auto& raw) { raw[0] = 1; });  // the first row's filter
                             },
                             "row filter 1"},
                      Damage{"RowMissing",
                             [](auto& f) {
                               // One row of three pixels is 1 + 3 * 4 = 13 bytes, so 13 of the 26
                               // are left while the header still promises two rows.
                               rewritePixelData(f, [](auto& raw) { raw.resize(raw.size() - 13); });
                             },
                             "pixel data size"},
                      Damage{"NotRgba", [](auto& f) { f[kIhdrData + 9] = 2; }, "IHDR fields"},
                      Damage{"TrailingBytes", [](auto& f) { f.push_back(0); }, "bytes after IEND"},
                      Damage{"IendMissing", [](auto& f) { f.resize(f.size() - 12); }, "chunk order HD"}),
    [](const auto& param) { return param.param.name; });

// ---- the icon theme pictures -----------------------------------------------------------------

const std::vector<assetgen::AssetFile>& iconPngs() {
  // Built at the first call and shared by the tests below, in the same way for the whole run of
  // the program.
  static const std::vector<assetgen::AssetFile> files = assetgen::BuildIconPngs();
  return files;
}

TEST(IconPngs, AreNamedForTheThemeFoldersAndTheSameOnEveryRun) {
  // The list is written out in full and in order, since names are compared by position. A size
  // added to the generator must be added here as well.
  const std::vector<std::string> sizes{"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"};
  ASSERT_EQ(iconPngs().size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(iconPngs()[i].name, sizes[i] + "/studio.moonworks.Orvex.png");
  }
  // A second build, made apart from the shared one, must give the same bytes, or the committed
  // pictures could never be expected to match.
  const std::vector<assetgen::AssetFile> again = assetgen::BuildIconPngs();
  ASSERT_EQ(again.size(), iconPngs().size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_TRUE(again[i].bytes == iconPngs()[i].bytes) << again[i].name << " changed";
  }
}

TEST(CommittedIconPngs, AreByteForByteWhatTheGeneratorMakes) {
  for (const assetgen::AssetFile& f : iconPngs()) {
    const std::vector<std::uint8_t> committed =
        assettest::readBytes(assettest::committedIconPngDir() / f.name);
    // As an EXPECT, this goes on after a mismatch, so a single run names all the pictures that
    // need making again.
    EXPECT_TRUE(committed == f.bytes)
        << f.name << " in the source tree (" << committed.size() << " bytes) is not what "
        << "the generator makes (" << f.bytes.size() << " bytes): run the 'assets' target";
  }
}

// Reads and parses one committed picture, given its folder name such as "48x48". It checks nothing
// itself, so callers must look at the problems or the sizes before they index the pixels.
assettest::Png committedPng(const std::string& size) {
  return assettest::parsePng(
      assettest::readBytes(assettest::committedIconPngDir() / (size + "/studio.moonworks.Orvex.png")));
}

// Each size the theme gets is a whole PNG of that size, in the folder named for it.
TEST(CommittedIconPngs, AreSquaresOfTheSizeTheirFolderNames) {
  // The sizes come from the generator's own list, so a new one is checked here without a change to
  // this test.
  for (const int side : assetgen::kThemeIconSizes) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const assettest::Png png = committedPng(size);
    EXPECT_TRUE(assettest::pngProblems(png).empty()) << size << ": " << joined(assettest::pngProblems(png));
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(side)) << size;
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(side)) << size;
  }
}

// Through a real compressor: a drawing with large even areas takes far less than its pixels; the smallest sizes,
// nearly all edge and detail, still take less.
TEST(CommittedIconPngs, AreCompressed) {
  for (const int side : assetgen::kThemeIconSizes) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const assettest::Png png = committedPng(size);
    ASSERT_FALSE(png.inflated.empty()) << size;
    // From 32 pixels up the data must shrink to less than half, below that just to less than it
    // was. At 32 x 32 there are 32 * 129 = 4128 bytes unpacked, so fewer than 2064 are allowed; at
    // 16 x 16 the limit is the full 16 * 65 = 1040.
    EXPECT_LT(png.compressedSize * (side >= 32 ? 2 : 1), png.inflated.size())
        << size << ": " << png.compressedSize << " bytes of zlib data for " << png.inflated.size();
  }
}

TEST(CommittedIconPngs, SmallOneHoldsExactlyTheWindowIconsPixels) {
  const assettest::Png png = committedPng("48x48");
  EXPECT_TRUE(assettest::pngProblems(png).empty()) << joined(assettest::pngProblems(png));
  // The expected side is that of the array compiled from the committed include file, so this ties
  // two committed files to each other without asking the generator.
  ASSERT_EQ(png.width, static_cast<std::uint32_t>(committed_icon::kRudoIconSize));
  ASSERT_EQ(png.height, static_cast<std::uint32_t>(committed_icon::kRudoIconSize));
  ASSERT_EQ(png.pixels.size(), std::size(committed_icon::kRudoIconPixels));
  for (std::size_t i = 0; i < png.pixels.size(); ++i) {
    // The two hold their colours differently, so the packed value is first turned into the
    // reader's form.
    ASSERT_EQ(png.pixels[i], rgbaOf(committed_icon::kRudoIconPixels[i])) << "pixel " << i;
  }
}

TEST(CommittedIconPngs, LargeOneIsAFullRoundedTile) {
  const assettest::Png png = committedPng("256x256");
  EXPECT_TRUE(assettest::pngProblems(png).empty()) << joined(assettest::pngProblems(png));
  ASSERT_EQ(png.width, 256U);
  ASSERT_EQ(png.height, 256U);
  ASSERT_EQ(png.pixels.size(), 256U * 256U);
  auto at = [&png](int x, int y) {
    return png.pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)];
  };
  for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}}) {
    EXPECT_EQ(at(x, y), Rgba{}) << "corner " << x << "," << y << " should be clear";
  }
  // Different colours are counted without their alpha, so the smoothed edge can't raise the number
  // by transparency alone.
  std::set<std::uint32_t> colours;
  int opaque = 0;
  int partial = 0;
  for (const Rgba& p : png.pixels) {
    colours.insert((std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b);
    opaque += p.a == 255 ? 1 : 0;
    partial += (p.a > 0 && p.a < 255) ? 1 : 0;
  }
  // Nine tenths of 65536, in whole numbers, is 58982. The rounded corners have to fit in the rest.
  EXPECT_GT(opaque, 256 * 256 * 9 / 10) << "the tile should fill nearly the whole square";
  EXPECT_GT(partial, 40) << "the rounded corners should be smoothed";
  EXPECT_GT(colours.size(), 1000U) << "a shaded drawing, not a few flat colours";
}

// Shrunk to 48 x 48 by averaging, the large icon looks like the small one: the same art, drawn
// finer, not another picture.
TEST(CommittedIconPngs, LargeOneAveragedDownLooksLikeTheSmallOne) {
  const assettest::Png big = committedPng("256x256");
  const assettest::Png small = committedPng("48x48");
  ASSERT_EQ(big.pixels.size(), 256U * 256U);
  ASSERT_EQ(small.pixels.size(), 48U * 48U);
  // Premultiplied sums of the big pixels whose centres fall in each small pixel.
  std::vector<std::array<double, 4>> sums(48 * 48, {0.0, 0.0, 0.0, 0.0});
  // The number of big pixels that fell into each small one. It varies, because 256 / 48 isn't
  // whole: small column 0 takes big columns 0 to 4, and column 1 takes 5 to 10.
  std::vector<int> counts(48 * 48, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const Rgba& p = big.pixels[static_cast<std::size_t>(y * 256 + x)];
      // The centre of big column x is x + 0.5, which in small columns is (2 * x + 1) * 48 / 512,
      // rounded down. Column 4 gives 432 / 512 = 0, column 5 gives 528 / 512 = 1, and column 255
      // gives 47, so the index stays inside the grid. Rows work the same way.
      const int cell = ((2 * y + 1) * 48 / 512) * 48 + (2 * x + 1) * 48 / 512;
      const double a = p.a / 255.0;
      // Colour is weighted by alpha before it is added. Otherwise the colour stored in clear
      // pixels would count as much as that of solid ones and tint the average at the rounded
      // corners.
      sums[static_cast<std::size_t>(cell)][0] += p.r * a;
      sums[static_cast<std::size_t>(cell)][1] += p.g * a;
      sums[static_cast<std::size_t>(cell)][2] += p.b * a;
      // Alpha is added as it is, from 0 to 255, so its error is on the same scale as that of the
      // colours.
      sums[static_cast<std::size_t>(cell)][3] += p.a;
      ++counts[static_cast<std::size_t>(cell)];
    }
  }
  double error = 0.0;
  for (std::size_t i = 0; i < small.pixels.size(); ++i) {
    // Guards the division below. It holds for these sizes, since a small pixel gets at least 5 x 5
    // big ones.
    ASSERT_GT(counts[i], 0);
    const Rgba& p = small.pixels[i];
    const double a = p.a / 255.0;
    // The small icon's pixel is weighted by its alpha too, so that like is compared with like.
    const std::array<double, 4> want{p.r * a, p.g * a, p.b * a, static_cast<double>(p.a)};
    for (std::size_t c = 0; c < 4; ++c) {
      // Absolute differences are added, so that too light in one place can't cancel too dark in
      // another.
      error += std::abs(sums[i][c] / counts[i] - want[c]);
    }
  }
  // The sum covers four channels of 48 * 48 = 2304 pixels, 9216 values in all. Single pixels may
  // differ a good deal, as finer drawing does at edges, as long as the mean stays below 4.
  const double meanError = error / (4.0 * static_cast<double>(small.pixels.size()));
  EXPECT_LT(meanError, 4.0) << "mean difference per channel, out of 255";
}

}  // namespace
