// The generator itself: it makes the same bytes on every run, and the files committed in the
// source tree are exactly what it makes now.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/AssetFiles.h"
#include "tools/Art.h"
#include "tools/AssetSet.h"
#include "tools/IconInclude.h"

namespace committed_icon {
#include ORVEX_ICON_INC
}  // namespace committed_icon

namespace {

// Builds the assets at the first call and hands out the same list afterwards, so the tests here
// share one build. The reference stays good until the program ends.
const std::vector<assetgen::AssetFile>& generated() {
  static const std::vector<assetgen::AssetFile> files = assetgen::BuildAssets();
  return files;
}

TEST(Generator, ProducesTheSameBytesOnEveryRun) {
  // A fresh build is set against the shared one. They are compared by position, so a changed order
  // counts as a difference too.
  const std::vector<assetgen::AssetFile> again = assetgen::BuildAssets();
  ASSERT_EQ(again.size(), generated().size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, generated()[i].name);
    EXPECT_TRUE(again[i].bytes == generated()[i].bytes) << again[i].name << " changed";
  }
  // Both sides are separate calls, so this compares two builds and not one result with itself.
  EXPECT_EQ(assetgen::BuildIconInclude(), assetgen::BuildIconInclude());
}

TEST(Generator, MakesEachFileTheGameLoads) {
  std::set<std::string> names;
  for (const assetgen::AssetFile& f : generated()) {
    // `insert` reports false for a name already in the set. Without this check a duplicate would
    // vanish in the set and the comparison at the end would still pass.
    EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
    EXPECT_FALSE(f.bytes.empty()) << f.name;
  }
  std::set<std::string> wanted;
  // Eleven pictures, qor0.bmp to qor10.bmp, which with the three sounds make 14 names.
  for (int i = 0; i <= 10; ++i) {
    wanted.insert("qor" + std::to_string(i) + ".bmp");
  }
  for (const char* sound : {"rudo00.wav", "rudo01.wav", "rudo02.wav"}) {
    wanted.insert(sound);
  }
  EXPECT_EQ(names, wanted);
}

TEST(CommittedAssets, AreByteForByteWhatTheGeneratorMakes) {
  for (const assetgen::AssetFile& f : generated()) {
    const std::vector<std::uint8_t> committed = assettest::readBytes(assettest::committedAssetDir() / f.name);
    // A failed EXPECT lets the loop go on, so one run lists all the files that are out of date.
    EXPECT_TRUE(committed == f.bytes)
        << f.name << " in the source tree (" << committed.size() << " bytes) is not what "
        << "the generator makes (" << f.bytes.size() << " bytes): run the 'assets' target";
  }
}

TEST(CommittedIcon, IncludeFileIsWhatTheGeneratorWrites) {
  EXPECT_EQ(assettest::readText(assettest::committedIconInclude()), assetgen::BuildIconInclude())
      << "run the 'assets' target";
}

// The text comparison above looks at the include file as written. This one looks at the array the
// compiler made of it, through the namespace that the file is included into.
TEST(CommittedIcon, CompiledPixelsMatchTheDrawing) {
  const assetgen::ArgbImage icon = assetgen::DrawIcon();
  ASSERT_EQ(committed_icon::kRudoIconSize, assetgen::kIconSize);
  // The array's length is checked before the loop, which indexes both sides by the same counter.
  ASSERT_EQ(icon.pixels.size(), std::size(committed_icon::kRudoIconPixels));
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    ASSERT_EQ(committed_icon::kRudoIconPixels[i], icon.pixels[i]) << "pixel " << i;
  }
}

// Alpha is the top byte: 0x80ABCDEF gives 0x80.
std::uint32_t alphaOf(std::uint32_t argb) {
  return argb >> 24;
}

TEST(Icon, RoundedTileIsOpaqueInsideAndClearInTheCorners) {
  const assetgen::ArgbImage icon = assetgen::DrawIcon();
  const int n = icon.width;
  ASSERT_EQ(icon.height, n);
  // Pixels lie row by row from the top, so (x, y) is at y * n + x.
  auto at = [&icon, n](int x, int y) { return icon.pixels[static_cast<std::size_t>(y * n + x)]; };
  for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}}) {
    // The whole value must be zero, so a corner that is transparent but still carries a colour
    // fails as well.
    EXPECT_EQ(at(x, y), 0U) << "corner " << x << "," << y << " should be fully transparent";
  }
  int partial = 0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const std::uint32_t a = alphaOf(at(x, y));
      // A margin of five pixels is left out on each side, where the rounding may thin the tile.
      // For the 48-pixel icon the core is 5 to 42 in both directions.
      const bool core = x > 4 && y > 4 && x < n - 5 && y < n - 5;
      if (core) {
        EXPECT_EQ(a, 255U) << x << "," << y;
      }
      // Counts pixels that are neither clear nor solid, wherever they lie. A tile with hard-edged
      // corners would have none.
      partial += (a > 0 && a < 255) ? 1 : 0;
    }
  }
  EXPECT_GT(partial, 8) << "the tile's corners should be smoothed";
}

// Reads the pixel values back out of the generated text, in the order they appear there.
std::vector<std::uint32_t> hexValues(const std::string& text) {
  std::vector<std::uint32_t> values;
  // Exactly eight digits, with letters in upper case, are asked for. A value written without its
  // leading zeros isn't found, and the list then comes out too short.
  const std::regex hex("0x([0-9A-F]{8})");
  // The search starts at the array, as the size line has "= 2" and not "= {". If there is no
  // array, `find` gives npos and `substr` throws, which fails the test.
  const std::string body = text.substr(text.find("= {"));
  for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator(); ++it) {
    values.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
  }
  return values;
}

TEST(IconInclude, DeclaresTheSizeAndEveryPixelInOrder) {
  // The first pixel needs all its leading zeros, and the last two have the top bit set, which
  // would go wrong if the values passed through a signed number.
  const assetgen::ArgbImage tiny{2, 2, {0x00000000U, 0xFF102030U, 0x80ABCDEFU, 0xFFFFFFFFU}};
  const std::string text = assetgen::FormatIconInclude(tiny);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "// Window icon of the game, made by tools/assetgen: 2 x 2 pixels, 0xAARRGGBB, row by "
            "row from the top.\n");
  // The newline in front of the searched text ties the declaration to the start of a line.
  EXPECT_NE(text.find("\nconstexpr int kRudoIconSize = 2;\n"), std::string::npos);
  EXPECT_NE(text.find("\nconstexpr std::uint32_t kRudoIconPixels[kRudoIconSize * kRudoIconSize] = {"),
            std::string::npos);
  EXPECT_EQ(hexValues(text), tiny.pixels);
  EXPECT_EQ(text.substr(text.size() - 3), "};\n");
}

// `wide` has the right number of pixels for 2 x 1 but isn't square; `short_` claims to be square
// but has three pixels where four are due. Each can be caught by just one of the two conditions.
TEST(IconInclude, RefusesPicturesThatAreNotSquare) {
  const assetgen::ArgbImage wide{2, 1, {0U, 0U}};
  const assetgen::ArgbImage short_{2, 2, {0U, 0U, 0U}};
  EXPECT_THROW(assetgen::FormatIconInclude(wide), std::invalid_argument);
  EXPECT_THROW(assetgen::FormatIconInclude(short_), std::invalid_argument);
}

}  // namespace
