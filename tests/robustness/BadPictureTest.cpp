// Every picture of the game replaced by every kind of broken file: start-up names the error and stops there.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/drawing/Framebuffer.h"
#include "support/BadFiles.h"
#include "support/GameFixture.h"

namespace {

using PictureCase = std::tuple<std::size_t, std::size_t>;  // picture index, fault index

class BadPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(BadPictureTest, StartUpRaisesThePicturesErrorAndStopsThere) {
  const auto [picture, faultIndex] = GetParam();
  const FileFault& fault = PictureFaults()[faultIndex];
  const std::string name = TForm1::kImageFiles[picture].fileName;
  TempFolder folder;
  if (!BreakInPlace(folder, name, fault)) return;

  Game game(folder.path);
  const std::string expected =
      fault.verdict == Verdict::kCannotOpen ? "Cannot open file " + name : "Bitmap image is not valid";
  ASSERT_EQ(game.createErrors, std::vector<std::string>{expected});

  const GameState& s = game.state();
  for (std::size_t i = 0; i < TForm1::kImageFiles.size(); ++i) {
    SCOPED_TRACE(TForm1::kImageFiles[i].fileName);
    const TBitmap* image = s.*TForm1::kImageFiles[i].variable;
    if (i < picture) {
      ASSERT_NE(image, nullptr);
      EXPECT_FALSE(image->Empty());
    } else if (i == picture) {
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(image->Empty());
      EXPECT_EQ(image->Width(), 0);
      EXPECT_EQ(image->Height(), 0);
    } else {
      EXPECT_EQ(image, nullptr);
    }
  }
  // nothing after the failing picture ran
  EXPECT_EQ(s.Level, 0);
  EXPECT_EQ(s.TickInterval, 0);
  EXPECT_FALSE(s.AwaitingStart);
  EXPECT_EQ(s.SoundState, "");

  // the broken window still paints and takes keys and clicks without harm, and no game starts
  game.Paint();
  for (std::uint16_t key : {VK_SPACE, VK_UP, VK_LEFT, std::uint16_t{'S'}, std::uint16_t{'2'}}) game.Key(key);
  game.Click(380, 10);
  game.Tick();
  EXPECT_FALSE(game.form().Timer1.Enabled());
  EXPECT_TRUE(game.errors.empty());
}

std::string CaseName(const ::testing::TestParamInfo<PictureCase>& info) {
  std::string file = TForm1::kImageFiles[std::get<0>(info.param)].fileName;
  file = file.substr(0, file.find('.'));
  return file + "_" + PictureFaults()[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryPictureEveryFault, BadPictureTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, TForm1::kImageFiles.size()),
                                            ::testing::Range<std::size_t>(0, PictureFaults().size())),
                         CaseName);

// A valid picture larger than the drawing area loads and is drawn clipped (a ground strip of 600 x 22); the
// limits chosen for memory hold: the longest sides and the most pixels load, one pixel more is refused; in 32
// bits a pixel the largest picture is a file of 16 MiB and its header, within the file's limit too.
TEST(PictureSizeLimitTest, PicturesUpToTheLimitLoadAndDrawClipped) {
  struct Case {
    int w;
    int h;
    bool loads;
    int bits = 24;
  };
  const int most = static_cast<int>(TBitmap::kMaxPixels / TBitmap::kMaxWidth);  // the rows of the widest
  const std::vector<Case> cases = {
      {Framebuffer::kWidth, Framebuffer::kHeight, true},
      {1, 1, true},
      {600, 22, true},
      {Framebuffer::kWidth + 1, 1, true},
      {1, Framebuffer::kHeight + 1, true},
      {501, 551, true},
      {TBitmap::kMaxWidth, most, true},
      {most, TBitmap::kMaxHeight, true},
      {TBitmap::kMaxWidth + 1, 1, false},
      {1, TBitmap::kMaxHeight + 1, false},
      {TBitmap::kMaxWidth, most + 1, false},
      {2049, 2048, false},
      {2048, 2048, true, 32},
      {TBitmap::kMaxWidth, most, true, 32},
      {2049, 2048, false, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.bits) + " bits");
    TempFolder folder;
    folder.CopyAssets({"qor8.bmp"});
    // Yellow, so that what is drawn of it shows.
    WriteBytes(folder.path + "/qor8.bmp",
               MakeBitmap(c.w, c.h, std::vector<Pixel>(static_cast<std::size_t>(c.w) * c.h, kYellowPixel), c.bits));
    Game game(folder.path);
    if (c.loads) {
      EXPECT_TRUE(game.createErrors.empty());
      ASSERT_NE(game.state().GroundImage, nullptr);
      EXPECT_EQ(game.state().GroundImage->Width(), c.w);
      EXPECT_EQ(game.state().GroundImage->Height(), c.h);
      game.state().PadY = 430;  // the pad clear of the ground's rows
      game.Paint();             // the ground at (0, 518): drawn clipped to the area, whatever its size
      const int right = std::min(c.w, Framebuffer::kWidth);
      const int bottom = std::min(518 + c.h, Framebuffer::kHeight);
      EXPECT_EQ(game.picture().At(right - 1, bottom - 1), kYellowPixel) << "not drawn to the area's edge";
    } else {
      EXPECT_EQ(game.createErrors, std::vector<std::string>{"Bitmap image is not valid"});
    }
  }
}

}  // namespace
