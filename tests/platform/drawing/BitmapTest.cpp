// Reading bitmap files: good pictures load whole, every kind of bad file gives the game's error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/drawing/TBitmap.h"
#include "support/BadFiles.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

class BitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(folder.path);
    ship = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
    ASSERT_GT(ship.size(), 54u);
  }
  void TearDown() override { fs::current_path(before_); }
  TempFolder folder;
  Bytes ship;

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
  EXPECT_EQ(bitmap.At(0, 25), MakePixel(bottomLeft[2], bottomLeft[1], bottomLeft[0]));
}

// The broken pictures are those the start-up tests put in place of each of the game's pictures.
TEST_F(BitmapFileTest, FilesThatCannotBeOpenedNameTheFile) {
  std::vector<std::string> names;
  for (const FileFault& fault : PictureFaults()) {
    if (fault.verdict != Verdict::kCannotOpen) continue;
    names.push_back(std::string(fault.name) + ".bmp");
    fault.make(names.back(), ship);
    if (IsUnreadableFault(fault) && RanAgainWherePermissionsHold(names.back())) return;
  }
  ASSERT_GE(names.size(), 3u);  // missing, a folder, unreadable
  for (const std::string& name : names) {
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
  for (const FileFault& fault : PictureFaults()) {
    if (fault.verdict != Verdict::kNotValid) continue;
    SCOPED_TRACE(fault.name);
    fault.make("bad.bmp", ship);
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
  const std::size_t stride = (w * 3 + 3) & ~3;
  auto flipped = ship;
  PutLe32(flipped, 22, static_cast<std::uint32_t>(-h));
  for (int y = 0; y < h; ++y)
    std::copy_n(ship.begin() + static_cast<std::ptrdiff_t>(54 + static_cast<std::size_t>(h - 1 - y) * stride),
                stride,
                flipped.begin() + static_cast<std::ptrdiff_t>(54 + static_cast<std::size_t>(y) * stride));
  WriteBytes("flipped.bmp", flipped);
  TBitmap a;
  TBitmap b;
  a.LoadFromFile(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
  b.LoadFromFile("flipped.bmp");
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

}  // namespace
