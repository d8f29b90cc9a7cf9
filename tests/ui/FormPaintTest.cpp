// The first paint shows the title screen; a repaint draws the same picture from the state.
#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace {

TEST(FormPaintTest, FirstPaintShowsTheTitleScreen) {
  Game game(ORVEX_ASSETS_DIR, {0.0, 0.0});  // pad at (20, 430)
  game.Paint();
  const Framebuffer& fb = game.picture();
  const GameState& s = game.state();
  EXPECT_EQ(CountPixels(fb, 0, 20, 500, 21, kYellowPixel), 500);
  EXPECT_EQ(CountPixels(fb, 0, 540, 500, 541, kYellowPixel), 500);
  EXPECT_TRUE(ShowsBitmap(fb, 180, 30, *s.ShipImage));
  EXPECT_TRUE(ShowsBitmap(fb, 80, 170, *s.TitleImage));
  EXPECT_GT(CountPixels(fb, 200, 80, 320, 108, kYellowPixel), 50);   // "Press 1 or 2 "
  EXPECT_GT(CountPixels(fb, 200, 110, 410, 138, kYellowPixel), 80);  // "Press Space to begin..."
  EXPECT_GT(CountPixels(fb, 390, 300, 440, 336, kYellowPixel), 30);  // "  60"
  EXPECT_EQ(s.ScratchText, "60");
  EXPECT_GT(CountPixels(fb, 452, 4, 457, 17, kYellowPixel), 3);  // level mark on level 1
  // the ground strip, then the pad over it, black parts of the pad showing what lay beneath
  for (int y = 0; y < s.GroundImage->Height(); ++y) {
    for (int x = 0; x < 500; ++x) {
      const bool underPad =
          x >= 20 && x < 20 + s.PadImage->Width() && y + 518 >= 430 && y + 518 < 430 + s.PadImage->Height();
      if (!underPad) {
        ASSERT_EQ(fb.At(x, 518 + y), s.GroundImage->At(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(AtRestingState(game.form().Canvas));
  EXPECT_TRUE(game.sound->calls.empty());
}

TEST(FormPaintTest, TheShipIsDrawnBeforeTheTitleTexts) {
  Game game;
  GameState& s = game.state();
  s.ShipX = 200;
  s.ShipY = 80;  // under the first title line
  game.Paint();
  const Framebuffer& fb = game.picture();
  EXPECT_FALSE(ShowsBitmap(fb, 200, 80, *s.ShipImage));
  // the title line's cell covers the ship's upper rows
  EXPECT_GT(CountPixels(fb, 200, 80, 250, 106, kYellowPixel), 10);
}

TEST(FormPaintTest, RepaintingTheSameStateGivesTheSamePicture) {
  Game game;
  game.Paint();
  const Framebuffer first = game.picture();
  game.Paint();
  EXPECT_TRUE(game.picture() == first);
  // anything drawn in between is painted over by the black fill
  game.form().Canvas.TextOut(10, 300, "stray text");
  game.Paint();
  EXPECT_TRUE(game.picture() == first);
}

}  // namespace
