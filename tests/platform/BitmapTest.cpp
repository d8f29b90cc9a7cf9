// Reading bitmap files: good pictures load whole, every kind of bad file gives the game's error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Exceptions.h"
#include "platform/TBitmap.h"
#include "robustness/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

// Loads the game's pictures and deliberately damaged copies of them through TBitmap. The fixture
// reads one good file, qor0.bmp, into memory and makes a temporary folder the current one. The
// tests then patch or cut those bytes, write them out under a short name and load them again. A
// good file must give the right pixels, and a bad one must raise the expected error and leave the
// bitmap empty.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the low byte first, as bitmap headers store numbers. The cast to unsigned comes before
// the shift, so a negative value keeps its two's complement bytes: -26 becomes E6 FF FF FF.
void Put32(std::vector<char>& bytes, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

class BitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    // The tests use bare file names, and the error text repeats the name as given, so the files
    // have to be in the current folder.
    fs::current_path(folder.path);
    ship = ReadFile(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
    // 54 bytes are the two headers, 14 + 40. The tests patch fields inside them and read pixels
    // from there on.
    ASSERT_GT(ship.size(), 54u);
  }
  // Leaves the temporary folder before the fixture, and folder with it, is destroyed.
  void TearDown() override { fs::current_path(before_); }
  TempFolder folder;
  std::vector<char> ship;

 private:
  fs::path before_;
};

TEST_F(BitmapFileTest, LoadsTheGamesPicturesWhole) {
  TBitmap bitmap;
  bitmap.LoadFromFile(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
  EXPECT_EQ(bitmap.Width(), 50);
  EXPECT_EQ(bitmap.Height(), 26);
  EXPECT_FALSE(bitmap.Empty());
  // the file's first stored row is the picture's bottom row
  const unsigned char* bottomLeft = reinterpret_cast<const unsigned char*>(ship.data()) + 54;
  // Pixels are stored as blue, green, red, hence the reversed indexes. Row 25 is the last of 26.
  EXPECT_EQ(bitmap.At(0, 25), MakePixel(bottomLeft[2], bottomLeft[1], bottomLeft[0]));
}

TEST_F(BitmapFileTest, FilesThatCannotBeOpenedNameTheFile) {
  fs::create_directory("qor5.bmp");
  WriteFile("qor6.bmp", ship);
  chmod("qor6.bmp", 0);
  // Removing all permissions does not stop a superuser from reading the file, so when the helper
  // reports that it ran the test again elsewhere, the checks here are skipped.
  if (RanAgainWherePermissionsHold("qor6.bmp")) return;
  // Three ways to fail: qor3.bmp does not exist, qor5.bmp is a folder and qor6.bmp may not be
  // read.
  for (const std::string name : {"qor3.bmp", "qor5.bmp", "qor6.bmp"}) {
    SCOPED_TRACE(name);
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile(name);
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file " + name);
    }
    EXPECT_TRUE(bitmap.Empty());
  }
}

TEST_F(BitmapFileTest, FilesThatAreNoValidBitmapAreRefused) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  auto truncated = ship;
  truncated.resize(ship.size() / 2);
  auto headerOnly = ship;
  // 30 bytes end in the middle of the 54 bytes of headers.
  headerOnly.resize(30);
  auto huge = ship;
  // Width is stored at byte 18 and height at byte 22. 100000 * 100000 is 10,000,000,000 pixels,
  // more than a 32-bit count can hold.
  Put32(huge, 18, 100000);
  Put32(huge, 22, 100000);
  auto zeroWidth = ship;
  Put32(zeroWidth, 18, 0);
  auto tooWide = ship;
  // One more than the window's width of 500.
  Put32(tooWide, 18, 501);
  auto badDepth = ship;
  // Byte 28 is the low byte of the bits per pixel, and 7 is not a depth the format knows.
  badDepth[28] = 7;
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"truncated pixels", truncated},
      {"truncated header", headerOnly},
      {"huge size in header", huge},
      {"zero width", zeroWidth},
      {"wider than the window", tooWide},
      {"unknown bit depth", badDepth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bad.bmp", c.bytes);
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile("bad.bmp");
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
    EXPECT_TRUE(bitmap.Empty());
  }
}

TEST_F(BitmapFileTest, TopDownBitmapsLoadTheSamePicture) {
  // the same picture stored top row first, as a negative height says
  const int w = 50;
  const int h = 26;
  // Rows are padded to a multiple of 4 bytes: 50 * 3 = 150 becomes 152.
  const std::size_t stride = (w * 3 + 3) & ~3;
  auto flipped = ship;
  Put32(flipped, 22, -h);
  // Row y is taken from stored row 25 - y, padding included, so row 0 comes from byte 54 + 25 *
  // 152 = 3854.
  for (int y = 0; y < h; ++y)
    std::copy_n(ship.begin() + static_cast<std::ptrdiff_t>(54 + static_cast<std::size_t>(h - 1 - y) * stride),
                stride,
                flipped.begin() + static_cast<std::ptrdiff_t>(54 + static_cast<std::size_t>(y) * stride));
  WriteFile("flipped.bmp", flipped);
  TBitmap a;
  TBitmap b;
  a.LoadFromFile(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
  b.LoadFromFile("flipped.bmp");
  // The sizes are checked first, because the loop reads both pictures at the same places.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

}  // namespace
