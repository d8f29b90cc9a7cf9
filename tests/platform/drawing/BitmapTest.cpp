// Reading bitmap files: good pictures load whole, every kind of bad file gives the game's error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/drawing/DecodedPictures.h"
#include "platform/drawing/TBitmap.h"
#include "support/BadFiles.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

// Loads good and damaged bitmap files and checks the picture or the exception that results. Each
// test works inside its own temporary folder as current directory, so bare file names are written
// and read there. The bytes of one good picture serve as raw material: the fault helpers spoil
// them, and the top-down test reorders their rows. After a failed load the bitmap must be empty.
class BitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(folder.path);
    ship = ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
    // The two headers of such a file take 14 + 40 = 54 bytes. Stopping here keeps the tests from
    // reading pixels beyond the end.
    ASSERT_GT(ship.size(), 54u);
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time its object goes.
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
  // A 24-bit pixel is stored as blue, green, red, hence the reversed indexes.
  EXPECT_EQ(bitmap.At(0, 25), MakePixel(bottomLeft[2], bottomLeft[1], bottomLeft[0]));
}

// The broken pictures are those the start-up tests put in place of each of the game's pictures.
TEST_F(BitmapFileTest, FilesThatCannotBeOpenedNameTheFile) {
  std::vector<std::string> names;
  for (const FileFault& fault : PictureFaults()) {
    if (fault.verdict != Verdict::kCannotOpen) continue;
    names.push_back(std::string(fault.name) + ".bmp");
    fault.make(names.back(), ship);
    // When the helper reports that the check ran again elsewhere, this run ends here without
    // loading the files.
    if (IsUnreadableFault(fault) && RanAgainWherePermissionsHold(names.back())) return;
  }
  // Guards against passing with nothing tested if the list of faults shrinks.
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
  // Rows are padded to a multiple of four bytes: 50 * 3 = 150 becomes 152.
  const std::size_t stride = (w * 3 + 3) & ~3;
  auto flipped = ship;
  // The height is at offset 22 of the file; its negative value marks the top row as stored first.
  PutLe32(flipped, 22, static_cast<std::uint32_t>(-h));
  // Row 0 of the new file comes from stored row 25, at 54 + 25 * 152 = 3854. The headers were
  // copied with the rest.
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

// Decoded pictures kept by their bytes: a load of the same bytes is a copy of the picture decoded before, a
// changed file is decoded anew, bad bytes fail every time, and the memory held stays under its bound.
class KeptPicturesTest : public BitmapFileTest {
 protected:
  void SetUp() override {
    BitmapFileTest::SetUp();
    KeepDecodedPictures(true);
  }
  void TearDown() override {
    KeepDecodedPictures(false);
    BitmapFileTest::TearDown();
  }
  static bool SamePicture(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
};

TEST_F(KeptPicturesTest, TheSameBytesGiveTheDecodedPictureAndChangedBytesTheirOwn) {
  const std::vector<Pixel> red(6 * 4, MakePixel(255, 0, 0));
  std::vector<Pixel> oneBlue = red;
  oneBlue[7] = MakePixel(0, 0, 255);
  // the same size and header, one pixel apart
  const Bytes first = MakeBitmap(6, 4, red);
  const Bytes second = MakeBitmap(6, 4, oneBlue);
  ASSERT_EQ(first.size(), second.size());
  KeepDecodedPictures(false);
  TBitmap decodedFirst;
  TBitmap decodedSecond;
  WriteBytes("picture.bmp", first);
  decodedFirst.LoadFromFile("picture.bmp");
  WriteBytes("picture.bmp", second);
  decodedSecond.LoadFromFile("picture.bmp");
  ASSERT_FALSE(SamePicture(decodedFirst, decodedSecond));
  EXPECT_EQ(KeptPictureCount(), 0u);  // nothing kept while off

  KeepDecodedPictures(true);
  struct Step {
    const Bytes* bytes;
    const TBitmap* decoded;
    std::size_t keptAfter;
  };
  for (const Step step : {Step{&first, &decodedFirst, 1}, Step{&first, &decodedFirst, 1},
                          Step{&second, &decodedSecond, 2}, Step{&first, &decodedFirst, 2},
                          Step{&second, &decodedSecond, 2}}) {
    SCOPED_TRACE(testing::Message() << "load " << step.keptAfter);
    WriteBytes("picture.bmp", *step.bytes);
    TBitmap loaded;
    loaded.LoadFromFile("picture.bmp");
    EXPECT_TRUE(SamePicture(loaded, *step.decoded));
    EXPECT_EQ(KeptPictureCount(), step.keptAfter);
  }
  TBitmap fromMemory;
  fromMemory.LoadFromMemory(second.data(), second.size());
  EXPECT_TRUE(SamePicture(fromMemory, decodedSecond));
  KeepDecodedPictures(false);
  EXPECT_EQ(KeptPictureCount(), 0u);
  EXPECT_EQ(KeptPictureBytes(), 0u);
}

TEST_F(KeptPicturesTest, BadBytesAreNeverKeptAndFailEveryTime) {
  TBitmap good;
  good.LoadFromFile(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
  ASSERT_EQ(KeptPictureCount(), 1u);
  for (const FileFault& fault : PictureFaults()) {
    if (fault.verdict != Verdict::kNotValid) continue;
    SCOPED_TRACE(fault.name);
    fault.make("bad.bmp", ship);
    for (int time = 0; time < 2; ++time) {
      TBitmap bitmap;
      EXPECT_THROW(bitmap.LoadFromFile("bad.bmp"), EInvalidGraphic);
      EXPECT_TRUE(bitmap.Empty());
    }
  }
  EXPECT_EQ(KeptPictureCount(), 1u);
}

TEST_F(KeptPicturesTest, TheMemoryKeptStaysUnderItsBoundLettingTheOldestGo) {
  // three of the largest pictures, 2048 x 2048: a file of 12 MiB and 16 MiB of pixels each, two fit
  const int side = 2048;
  std::vector<Bytes> files;
  for (int k = 0; k < 3; ++k)
    files.push_back(MakeBitmap(side, side, std::vector<Pixel>(static_cast<std::size_t>(side) * side,
                                                              MakePixel(static_cast<std::uint8_t>(k), 1, 2))));
  const std::size_t one = files[0].size() + static_cast<std::size_t>(side) * side * sizeof(Pixel);
  ASSERT_GT(3 * one, kMaxKeptPictureBytes);
  ASSERT_LE(2 * one, kMaxKeptPictureBytes);
  for (const Bytes& file : files) {
    TBitmap bitmap;
    bitmap.LoadFromMemory(file.data(), file.size());
    EXPECT_LE(KeptPictureBytes(), kMaxKeptPictureBytes);
  }
  EXPECT_EQ(KeptPictureCount(), 2u);
  EXPECT_EQ(KeptPictureBytes(), 2 * one);
  // the first is decoded again, the last two still copied
  for (int k : {2, 0}) {
    TBitmap bitmap;
    bitmap.LoadFromMemory(files[static_cast<std::size_t>(k)].data(), files[static_cast<std::size_t>(k)].size());
    EXPECT_EQ(bitmap.At(side - 1, side - 1), MakePixel(static_cast<std::uint8_t>(k), 1, 2));
  }
  EXPECT_EQ(KeptPictureCount(), 2u);
}

}  // namespace
