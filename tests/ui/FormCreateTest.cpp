// Start-up: the values it gives, and how it stops at the first picture that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/GameFixture.h"

namespace {

TEST(FormCreateTest, WithAllPicturesGivesTheStartUpValues) {
  TempFolder folder;
  folder.CopyAssets();
  Game game(folder.path, {0.0, 0.0});
  const GameState& s = game.state();
  EXPECT_TRUE(game.createErrors.empty());
  EXPECT_EQ(s.StartDir, std::filesystem::canonical(folder.path).string());
  EXPECT_EQ(s.Outcome, 0);
  EXPECT_EQ(s.VertDir, 1);
  EXPECT_EQ(s.HorzDir, 2);
  EXPECT_EQ(s.Level, 1);
  EXPECT_TRUE(s.AwaitingStart);
  EXPECT_EQ(s.Score, 0);
  EXPECT_EQ(s.ShipX, 180);
  EXPECT_EQ(s.ShipY, 30);
  EXPECT_EQ(s.BlastTick, 0);
  EXPECT_EQ(s.GroundY, 500);
  EXPECT_EQ(s.PadX, 20);
  EXPECT_EQ(s.PadY, 430);
  EXPECT_EQ(s.TickInterval, 60);
  EXPECT_EQ(s.VertSpeed, 0);
  EXPECT_EQ(s.HorzSpeed, 0);
  EXPECT_EQ(s.LandingSpeed, 0);
  EXPECT_EQ(s.ScratchText, "");
  EXPECT_EQ(s.SoundState, "Off");
  for (const auto& image : TForm1::kImageFiles) {
    ASSERT_NE(s.*image.variable, nullptr) << image.fileName;
    EXPECT_FALSE((s.*image.variable)->Empty()) << image.fileName;
  }
  EXPECT_EQ(game.form().Canvas.Font.Size, 10);
  EXPECT_EQ(game.form().Canvas.Font.Color, clYellow);
  // the components as stored: the timer stopped at 60, the player holding nothing
  EXPECT_FALSE(game.form().Timer1.Enabled());
  EXPECT_EQ(game.form().Timer1.Interval(), 60u);
  EXPECT_FALSE(game.form().MediaPlayer1.IsOpen());
  EXPECT_EQ(game.form().Caption, "Orvex");
  EXPECT_EQ(game.form().Left, 240);
  EXPECT_EQ(game.form().Top, -5);
  EXPECT_TRUE(game.sound->calls.empty());
}

TEST(FormCreateTest, StopsAtTheFirstPictureThatCannotBeRead) {
  struct Case {
    std::set<std::string> missing;
    std::size_t loaded;  // pictures read before the failing one
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"qor0.bmp", "qor1.bmp", "qor2.bmp", "qor3.bmp", "qor4.bmp", "qor5.bmp", "qor6.bmp", "qor7.bmp",
        "qor8.bmp", "qor9.bmp", "qor10.bmp", "rudo00.wav", "rudo01.wav", "rudo02.wav"},
       0,
       "Cannot open file qor0.bmp"},
      {{"qor10.bmp"}, 10, "Cannot open file qor10.bmp"},
      {{"qor3.bmp", "qor7.bmp"}, 3, "Cannot open file qor3.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempFolder folder;
    folder.CopyAssets(c.missing);
    Game game(folder.path);
    const GameState& s = game.state();
    ASSERT_EQ(game.createErrors, std::vector<std::string>{c.message});
    EXPECT_FALSE(s.StartDir.empty());
    for (std::size_t i = 0; i < TForm1::kImageFiles.size(); ++i) {
      const TBitmap* image = s.*TForm1::kImageFiles[i].variable;
      if (i < c.loaded) {
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->Empty());
      } else if (i == c.loaded) {
        ASSERT_NE(image, nullptr);  // stored before its file was read
        EXPECT_TRUE(image->Empty());
      } else {
        EXPECT_EQ(image, nullptr);  // never created
      }
    }
    // nothing after the pictures ran: the state keeps its zero values, the canvas the window's font
    EXPECT_EQ(s.Level, 0);
    EXPECT_EQ(s.ShipX, 0);
    EXPECT_EQ(s.ShipY, 0);
    EXPECT_EQ(s.VertDir, 0);
    EXPECT_EQ(s.GroundY, 0);
    EXPECT_EQ(s.PadX, 0);
    EXPECT_EQ(s.TickInterval, 0);
    EXPECT_FALSE(s.AwaitingStart);
    EXPECT_EQ(s.SoundState, "");
    EXPECT_EQ(game.form().Canvas.Font.Size, 8);
    EXPECT_EQ(game.form().Canvas.Font.Color, clWindowText);
    EXPECT_EQ(game.random->reseeds, 0);
    // no game can start, and painting the broken window does no harm
    game.Paint();
    game.Key(VK_SPACE);
    EXPECT_FALSE(game.form().Timer1.Enabled());
  }
}

}  // namespace
