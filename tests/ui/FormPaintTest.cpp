// The first paint shows the title screen; a repaint draws the picture of its state, only where it repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/GameFixture.h"

namespace {

TEST(FormPaintTest, FirstPaintShowsTheTitleScreen) {
  Game game(ORVEX_ASSETS_DIR, {0.0, 0.0});  // pad at (20, 430)
  game.Paint();
  const Framebuffer& fb = game.picture();
  const GameState& s = game.state();
  EXPECT_EQ(CountPixels(fb, Region("frame_top"), kYellowPixel), 500);
  EXPECT_EQ(CountPixels(fb, Region("frame_bottom"), kYellowPixel), 500);
  EXPECT_TRUE(ShowsBitmap(fb, Region("ship_start"), *s.ShipImage));
  EXPECT_TRUE(ShowsBitmap(fb, Region("title_picture"), *s.TitleImage));
  EXPECT_GT(CountPixels(fb, Region("title_line1"), kYellowPixel), 50);  // "Press 1 or 2 "
  EXPECT_GT(CountPixels(fb, Region("title_line2"), kYellowPixel), 80);  // "Press Space to begin..."
  EXPECT_GT(CountPixels(fb, Region("speed_number"), kYellowPixel), 30);  // "  60"
  EXPECT_EQ(s.ScratchText, "60");
  EXPECT_GT(CountPixels(fb, Region("mark_level1_cell"), kYellowPixel), 3);  // level mark on level 1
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

// The picture each state must show after a repaint, drawn layer by layer in the order the layers lie on
// one another: frame lines and status line, the ship (where it is shown), the result texts or the title
// texts with the title picture, the speed indicator, the ground strip, the pad.
struct Layers {
  bool ship;
  bool title;
  std::vector<std::string> results;  // the lines at (200, 50), (230, 80) and (200, 110), in 18 point
};

void DrawLayers(Game& g, const Layers& layers) {
  TForm1& f = g.form();
  GameState& s = g.state();
  g.ClearPicture();
  f.qor00();
  if (layers.ship) f.Canvas.Draw(s.ShipX, s.ShipY, s.ShipImage);
  const int resultX[] = {200, 230, 200};
  const int resultY[] = {50, 80, 110};
  f.Canvas.Font.Size = 18;
  for (std::size_t i = 0; i < layers.results.size(); ++i)
    if (!layers.results[i].empty()) f.Canvas.TextOut(resultX[i], resultY[i], layers.results[i]);
  f.Canvas.Font.Size = 10;
  if (layers.title) f.DrawTitleTexts();
  f.DrawSpeedIndicator();
  f.Canvas.Draw(0, 518, s.GroundImage);
  f.qor03();
}

TEST(FormPaintTest, EachStateRepaintsToItsPicture) {
  constexpr TColor kRed = 0x0000FF;
  // Pads low enough to reach into the ground strip (from PadY 507 on) show whether the pad lies over it.
  struct Case {
    const char* state;
    std::pair<int, int> pad;          // PadX, PadY
    std::function<void(Game&)> play;  // from the title screen, pad placed
    Layers picture;
  };
  const auto flyTo = [](Game& g, int x, int y, double speed) {
    GameState& s = g.state();
    s.ShipX = x;
    s.ShipY = y;
    s.VertDir = 1;
    s.VertSpeed = speed;
  };
  const std::vector<Case> cases = {
      {"title screen", {20, 430}, [](Game&) {}, {true, true, {}}},
      {"title screen, pad on the ground strip", {300, 509}, [](Game&) {}, {true, true, {}}},
      {"in flight",
       {300, 512},
       [](Game& g) {
         g.Key(VK_SPACE);
         g.Key(VK_LEFT);
         for (int i = 0; i < 12; ++i) g.Tick();
       },
       {true, true, {}}},
      {"during the crash animation",
       {200, 470},
       [&](Game& g) {
         g.Key(VK_SPACE);
         flyTo(g, 210, 430, 7.0);  // lost at 7.25 on the pad's level
         for (int i = 0; i < 10; ++i) g.Tick();
         ASSERT_EQ(g.state().BlastTick, 10);
       },
       {false, false, {"The ship was lost.", "(7.25)", "Press Space to begin..."}}},
      {"lost, after the animation",
       {20, 509},
       [](Game& g) {
         g.Key(VK_SPACE);
         while (g.form().Timer1.Enabled()) g.Tick();  // to the ground, then the 34 ticks of the explosion
         ASSERT_EQ(g.state().BlastTick, 34);
       },
       {false, false, {"The ship was lost.", "", "Press Space to begin..."}}},
      {"landed",
       {200, 470},
       [&](Game& g) {
         g.Key(VK_SPACE);
         flyTo(g, 210, 440, 0.75);
         g.Tick();
       },
       {true, false, {"You is grand master.", "(1.00)", "Press Space to begin..."}}},
      {"landed on a pad on the ground strip",
       {250, 509},
       [&](Game& g) {
         g.Key(VK_SPACE);
         flyTo(g, 262, 479, 1.75);
         g.Tick();
       },
       {true, false, {"You is expert.", "(2.00)", "Press Space to begin..."}}},
  };
  // Parts of the window uncovered: a sliver, a middle piece, a band over the ground and the pad, and the
  // right and bottom edges at once.
  const std::vector<PictureRect> regions[] = {{{450, 0, 500, 550}},
                                              {{150, 60, 260, 140}},
                                              {{0, 500, 500, 525}},
                                              {{450, 0, 500, 500}, {0, 500, 500, 550}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Game g;
    g.state().PadX = c.pad.first;
    g.state().PadY = c.pad.second;
    g.state().SoundState = "On";
    g.Paint();
    c.play(g);
    ASSERT_EQ(g.state().Outcome, c.picture.results.empty() ? 0 : (c.picture.ship ? 2 : 1));
    g.sound->calls.clear();
    const GameState before = g.state();
    g.Paint();
    const Framebuffer repainted = g.picture();
    EXPECT_EQ(g.state(), before);
    EXPECT_TRUE(g.sound->calls.empty()) << "a repaint played a sound";
    EXPECT_TRUE(AtRestingState(g.form().Canvas));
    DrawLayers(g, c.picture);
    const Framebuffer& wanted = g.picture();
    int differing = 0;
    for (int y = 0; y < 550; ++y)
      for (int x = 0; x < 500; ++x)
        if (repainted.At(x, y) != wanted.At(x, y) && differing++ == 0)
          ADD_FAILURE() << "the first pixel unlike the state's picture: " << x << "," << y;
    EXPECT_EQ(differing, 0);

    // A repaint of a part: that part shows the state's picture, the rest keeps whatever was drawn there.
    for (const auto& region : regions) {
      SCOPED_TRACE(testing::Message()
                   << "repaint of " << region.size() << " part(s), the first from " << region[0].x1 << ","
                   << region[0].y1 << " to " << region[0].x2 << "," << region[0].y2);
      TCanvas& canvas = g.form().Canvas;
      canvas.Pen.Color = kRed;
      canvas.Brush.Color = kRed;
      canvas.Rectangle(0, 0, 500, 550);
      canvas.Pen.Color = clYellow;
      canvas.Brush.Color = clBlack;
      g.form().Repaint(region);
      EXPECT_TRUE(AtRestingState(canvas));
      EXPECT_EQ(canvas.ClipRect(), Framebuffer::kWhole) << "the clip outlived the repaint";
      int wrongInside = 0;
      int wrongOutside = 0;
      for (int y = 0; y < 550; ++y)
        for (int x = 0; x < 500; ++x) {
          if (InRegion(region, x, y)) {
            wrongInside += g.picture().At(x, y) != repainted.At(x, y);
          } else {
            wrongOutside += g.picture().At(x, y) != ToPixel(kRed);
          }
        }
      EXPECT_EQ(wrongInside, 0);
      EXPECT_EQ(wrongOutside, 0);
    }
  }
}

}  // namespace
