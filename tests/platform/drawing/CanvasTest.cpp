// The canvas operations, checked pixel by pixel on an in-memory picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/drawing/TBitmap.h"
#include "platform/drawing/TCanvas.h"
#include "platform/drawing/TextRenderer.h"
#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace {

// Draws lines, rectangles, texts and pictures through a TCanvas into a Framebuffer, then reads the
// pixels back and compares them with counts worked out by hand or with a second picture. Most
// rectangles here are half-open: x2 and y2 are the first column and row left out. The framebuffer
// also gathers the part painted since MarkShown, so tests of that part call MarkShown first,
// paint, and then read Unshown. The clip tests run the same painting with and without a clip and
// compare the results.
constexpr Pixel kRed = MakePixel(255, 0, 0);

class CanvasTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so fb has to stay above canvas, which
  // is built on it. The brush is left at its default, which the tests below expect to paint black.
  CanvasTest() : canvas(fb, TextRenderer::Shared()) {
    canvas.Pen.Color = clYellow;
    canvas.Font.Size = 10;
    canvas.Font.Color = clYellow;
  }
  Framebuffer fb;
  TCanvas canvas;
};

// A bitmap loaded from a 24-bit file made in memory, rows listed from the top.
TBitmap LoadedBitmap(int w, int h, const std::vector<Pixel>& topDown) {
  const Bytes file = MakeBitmap(w, h, topDown);
  TBitmap bitmap;
  bitmap.LoadFromMemory(file.data(), file.size());
  return bitmap;
}

TEST_F(CanvasTest, LineToLeavesOutItsEndPointAndMovesThePen) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // The first case ends at x 500, one past the last column: columns 0 to 499 are drawn, and At is
  // expected to give black for the point outside.
  for (const Case c : {Case{0, 20, 500, 20}, Case{10, 5, 10, 40}, Case{30, 30, 20, 30}, Case{5, 50, 5, 45}}) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Framebuffer blank;
    // Clears the pixels of the case before; canvas goes on drawing into the same fb object.
    fb = blank;
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    // Every case is level or upright, so one of the two terms is 0. From 30,30 to 20,30 the length
    // is 10: columns 30 down to 21.
    const int length = std::abs(c.x1 - c.x0) + std::abs(c.y1 - c.y0);
    const int drawn = CountPixels(fb, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight, kYellowPixel);
    EXPECT_EQ(drawn, length);
    EXPECT_EQ(fb.At(c.x0, c.y0), kYellowPixel);
    EXPECT_EQ(fb.At(c.x1, c.y1), kBlackPixel);
    EXPECT_EQ(canvas.PenX(), c.x1);
    EXPECT_EQ(canvas.PenY(), c.y1);
  }
}

TEST_F(CanvasTest, ClosedPathDrawsAllFourCorners) {
  canvas.MoveTo(340, 3);
  canvas.LineTo(420, 3);
  canvas.LineTo(420, 17);
  canvas.LineTo(340, 17);
  canvas.LineTo(340, 3);
  for (auto [x, y] : {std::pair{340, 3}, {420, 3}, {420, 17}, {340, 17}})
    EXPECT_EQ(fb.At(x, y), kYellowPixel);
  // Columns 340 to 420 are 81 pixels, twice; rows 4 to 16 between them are 13, twice; 188 in all.
  // Each line leaves out its end point, which the next one paints as its start, and the last ends
  // on the first corner.
  EXPECT_EQ(CountPixels(fb, 0, 0, 500, 550, kYellowPixel), 2 * 81 + 2 * 13);
}

TEST_F(CanvasTest, RectanglePaintsOutlineInPenAndInsideInBrush) {
  // A new picture is black like the brush, so a red ground is needed to tell painted pixels from
  // untouched ones.
  fb.FillRect(0, 0, 500, 550, kRed);
  canvas.Rectangle(10, 20, 15, 24);
  // The rectangle covers columns 10 to 14 and rows 20 to 23: two outline rows of 5, two side
  // columns of 2, and 3 x 2 pixels inside.
  EXPECT_EQ(CountPixels(fb, 10, 20, 15, 24, kYellowPixel), 5 * 2 + 2 * 2);
  EXPECT_EQ(CountPixels(fb, 11, 21, 14, 23, kBlackPixel), 3 * 2);
  EXPECT_EQ(fb.At(15, 20), kRed);  // column X2 is left out
  EXPECT_EQ(fb.At(10, 24), kRed);  // row Y2 is left out
  // With pen and brush both black, outline and inside count together.
  canvas.Pen.Color = clBlack;
  canvas.Rectangle(0, 0, 500, 600);  // reaches past the bottom: clipped, the whole area black
  EXPECT_EQ(CountPixels(fb, 0, 0, 500, 550, kBlackPixel), 500 * 550);
}

TEST_F(CanvasTest, TextIsOpaqueOverItsCellOnly) {
  fb.FillRect(0, 0, 500, 550, kRed);
  const int w = canvas.TextWidth("  ");
  const int h = canvas.TextHeight("  ");
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  canvas.TextOut(100, 200, "  ");
  // Two blanks hold no ink, so the whole cell must be brush colour, and the red pixels just beyond
  // it show where it ends.
  EXPECT_EQ(CountPixels(fb, 100, 200, 100 + w, 200 + h, kBlackPixel), w * h);
  EXPECT_EQ(fb.At(100 + w, 200), kRed);
  EXPECT_EQ(fb.At(100, 200 + h), kRed);
  EXPECT_EQ(fb.At(99, 200), kRed);
  canvas.TextOut(300, 300, "Page Up");
  const int inkW = canvas.TextWidth("Page Up");
  const int ink = CountPixels(fb, 300, 300, 300 + inkW, 300 + h, kYellowPixel);
  EXPECT_GT(ink, 20);
  // Ink and paper adding up to the whole cell rules out blended edge pixels. The height h was
  // measured from two blanks, so this also needs the cell height to be the same for both texts.
  EXPECT_EQ(ink + CountPixels(fb, 300, 300, 300 + inkW, 300 + h, kBlackPixel),
            inkW * h);  // only ink and paper
}

// The renderer keeps each text coloured as it was last drawn: a text drawn again in other colours must show
// them, and the same glyphs, every time the colours change.
TEST_F(CanvasTest, TextDrawnAgainInOtherColoursShowsThem) {
  // A TColor keeps blue in its high byte and red in its low one, so this is blue and not red.
  const TColor blue = 0xFF0000;
  const Pixel kBlue = ToPixel(blue);
  const int w = canvas.TextWidth("Page Dn");
  const int h = canvas.TextHeight("Page Dn");
  canvas.TextOut(10, 100, "Page Dn");
  const int ink = CountPixels(fb, 10, 100, 10 + w, 100 + h, kYellowPixel);
  ASSERT_GT(ink, 20);
  struct Case {
    TColor font, brush;
    Pixel ink, paper;
  };
  // Starting from yellow on black, the first case changes both colours, the second only the font
  // and the third only the brush, so a kept text that overlooks either colour is caught.
  const Case cases[] = {{clBlack, blue, kBlackPixel, kBlue},
                        {clYellow, blue, kYellowPixel, kBlue},
                        {clYellow, clBlack, kYellowPixel, kBlackPixel}};
  int y = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(y);
    canvas.Font.Color = c.font;
    canvas.Brush.Color = c.brush;
    canvas.TextOut(10, y, "Page Dn");
    EXPECT_EQ(CountPixels(fb, 10, y, 10 + w, y + h, c.ink), ink);
    EXPECT_EQ(CountPixels(fb, 10, y, 10 + w, y + h, c.paper), w * h - ink);
    y += 50;
  }
}

TEST_F(CanvasTest, FontSizeSetsThePixelHeight) {
  struct Case {
    int points, pixels;
  };
  // The pixel heights are points x 96 / 72, rounded to the nearest: 8 gives 10.67 and so 11, 10
  // gives 13.33 and so 13.
  for (const Case c : {Case{8, 11}, Case{10, 13}, Case{18, 24}, Case{23, 31}}) {
    TFont font;
    font.Size = c.points;
    EXPECT_EQ(font.PixelHeight(), c.pixels) << c.points;
  }
  canvas.Font.Size = 10;
  const int small = canvas.TextHeight("9");
  canvas.Font.Size = 23;
  EXPECT_GT(canvas.TextHeight("9"), small * 2);
}

TEST_F(CanvasTest, DrawCopiesEveryPixelUnlessTransparent) {
  const Pixel nearBlack = MakePixel(1, 0, 0);
  // The top row is black, red, nearly black; the bottom row is yellow, black, red. The black
  // pixels therefore land at 0,0 and 1,1 of the drawn picture.
  const TBitmap b = LoadedBitmap(3, 2, {kBlackPixel, kRed, nearBlack, kYellowPixel, kBlackPixel, kRed});
  // Blue occurs nowhere in the bitmap, so a copied black pixel and a skipped one look different.
  fb.FillRect(0, 0, 500, 550, MakePixel(0, 0, 255));
  canvas.Draw(10, 10, &b);
  EXPECT_TRUE(ShowsBitmap(fb, 10, 10, b));

  TBitmap pad = b;
  pad.Transparent = true;
  pad.TransparentColor = clBlack;
  fb.FillRect(0, 0, 500, 550, MakePixel(0, 0, 255));
  canvas.Draw(20, 20, &pad);
  EXPECT_EQ(fb.At(20, 20), MakePixel(0, 0, 255));  // exactly black: the ground shows through
  EXPECT_EQ(fb.At(21, 21), MakePixel(0, 0, 255));
  EXPECT_EQ(fb.At(22, 20), nearBlack);  // nearly black is drawn
  EXPECT_EQ(fb.At(21, 20), kRed);
}

TEST_F(CanvasTest, MissingOrEmptyPicturesDrawNothingAndDrawingIsClipped) {
  const Framebuffer before = fb;
  TBitmap empty;
  canvas.Draw(0, 0, nullptr);
  canvas.Draw(0, 0, &empty);
  EXPECT_TRUE(fb == before);
  const TBitmap b = LoadedBitmap(2, 2, {kRed, kRed, kRed, kRed});
  // Only the picture's top left pixel falls inside here, and only its bottom right one in the next
  // call, hence 2 red pixels in all.
  canvas.Draw(499, 549, &b);
  canvas.Draw(-1, -1, &b);
  EXPECT_EQ(fb.At(499, 549), kRed);
  EXPECT_EQ(fb.At(0, 0), kRed);
  EXPECT_EQ(CountPixels(fb, 0, 0, 500, 550, kRed), 2);
  canvas.TextOut(495, 545, "Press Space to begin...");  // runs off the area without harm
  // Both ends lie outside but the line crosses the area, so clipping has to work along the line
  // and not just at its ends. Nothing is compared afterwards: the calls only have to return.
  canvas.MoveTo(-10, 600);
  canvas.LineTo(600, -10);
}

// The window copies only the part of the picture painted since it last showed it: every operation must mark
// all it paints (or the screen keeps old pixels) and no more than that (or each frame copies too much).
TEST_F(CanvasTest, EachOperationMarksExactlyWhatItPaints) {
  const TBitmap b = LoadedBitmap(3, 2, {kRed, kRed, kRed, kRed, kRed, kRed});
  const int textW = canvas.TextWidth("Page Up");
  const int textH = canvas.TextHeight("Page Up");
  struct Case {
    const char* what;
    std::function<void()> paint;
    PictureRect marked;
  };
  // The marks follow the pixels painted, not the coordinates passed. The line from 30 to 20 paints
  // columns 21 to 30 and marks 21 to 31; the 3 x 2 picture at -2,-1 leaves one pixel, at 0,0.
  const Case cases[] = {
      {"a line, its end point left out",
       [&] { canvas.MoveTo(10, 5), canvas.LineTo(10, 40); },
       {10, 5, 11, 40}},
      {"a line to the left", [&] { canvas.MoveTo(30, 7), canvas.LineTo(20, 7); }, {21, 7, 31, 8}},
      {"a rectangle", [&] { canvas.Rectangle(20, 30, 60, 45); }, {20, 30, 60, 45}},
      {"a picture", [&] { canvas.Draw(100, 50, &b); }, {100, 50, 103, 52}},
      {"a picture over the bottom right corner", [&] { canvas.Draw(499, 549, &b); }, {499, 549, 500, 550}},
      {"a picture over the top left corner", [&] { canvas.Draw(-2, -1, &b); }, {0, 0, 1, 1}},
      {"a text", [&] { canvas.TextOut(100, 200, "Page Up"); }, {100, 200, 100 + textW, 200 + textH}},
      {"a fill running off the area", [&] { fb.FillRect(490, -5, 600, 3, kRed); }, {490, 0, 500, 3}},
      {"a picture off the area", [&] { canvas.Draw(500, 10, &b); }, {}},
      {"no picture", [&] { canvas.Draw(10, 10, nullptr); }, {}},
      {"a line off the area", [&] { canvas.MoveTo(-10, -10), canvas.LineTo(-5, -20); }, {}},
      {"a rectangle with no inside and no outline", [&] { canvas.Rectangle(5, 5, 5, 40); }, {}},
      {"a text off the area", [&] { canvas.TextOut(-200, 10, "Page Up"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets what earlier cases painted, so Unshown reports this case alone.
    fb.MarkShown();
    c.paint();
    const PictureRect got = fb.Unshown();
    // Emptiness is compared first, since the coordinates of an empty rectangle do not matter here.
    EXPECT_EQ(got.Empty(), c.marked.Empty());
    if (!c.marked.Empty()) {
      EXPECT_EQ(got, c.marked) << got.x1 << "," << got.y1 << " .. " << got.x2 << "," << got.y2;
    }
  }
}

TEST_F(CanvasTest, TheUnshownPartHoldsEveryChangeUntilShown) {
  EXPECT_EQ(Framebuffer().Unshown(), (PictureRect{0, 0, 500, 550}));  // a new picture was never shown
  fb.MarkShown();
  EXPECT_TRUE(fb.Unshown().Empty());
  canvas.Rectangle(40, 300, 50, 310);
  canvas.MoveTo(200, 20);
  canvas.LineTo(210, 25);
  // One rectangle encloses both changes, untouched pixels between them included: left and bottom
  // come from the rectangle, top and right from the line, whose last column is 209.
  EXPECT_EQ(fb.Unshown(), (PictureRect{40, 20, 210, 310}));
  fb.MarkShown();
  EXPECT_TRUE(fb.Unshown().Empty());
}

// A repaint of part of the window draws through a clip rectangle: inside it every operation paints what it
// paints without one, outside it nothing is painted and nothing is marked for the screen.
TEST_F(CanvasTest, TheClipRegionLimitsEveryOperation) {
  constexpr PictureRect kClip{100, 100, 140, 130};
  // A rectangle, and two that leave out a corner of it (the part of a window uncovered at one of its edges).
  const std::vector<PictureRect> regions[] = {{kClip}, {{100, 100, 140, 125}, {100, 125, 120, 130}}};
  const TBitmap b = LoadedBitmap(20, 20, std::vector<Pixel>(400, MakePixel(0, 160, 255)));
  struct Case {
    const char* what;
    // The canvas is a parameter so that the same painting can run on the clipped and the unclipped
    // one.
    std::function<void(TCanvas&)> paint;
  };
  const Case crossing[] = {
      {"a text over the left and top edges", [](TCanvas& c) { c.TextOut(80, 95, "Page Up"); }},
      {"a picture over the right and bottom edges", [&](TCanvas& c) { c.Draw(130, 120, &b); }},
      {"a line through the left and right edges", [](TCanvas& c) { c.MoveTo(80, 110), c.LineTo(160, 118); }},
      {"a rectangle over the top and right edges", [](TCanvas& c) { c.Rectangle(120, 90, 150, 125); }},
  };
  for (const auto& region : regions) {
    for (const Case& c : crossing) {
      SCOPED_TRACE(testing::Message() << c.what << ", clip of " << region.size() << " part(s)");
      Framebuffer free;
      Framebuffer clipped;
      free.FillRect(0, 0, 500, 550, kRed);
      clipped.FillRect(0, 0, 500, 550, kRed);
      TCanvas whole(free, TextRenderer::Shared());
      TCanvas part(clipped, TextRenderer::Shared());
      // These canvases do not come from the fixture, so they need its settings again, and the same
      // ones on both, or their pixels could differ for reasons other than the clip.
      for (TCanvas* canvasOf : {&whole, &part}) {
        canvasOf->Pen.Color = clYellow;
        canvasOf->Font.Size = 10;
        canvasOf->Font.Color = clYellow;
        canvasOf->Brush.Color = clBlack;
      }
      part.SetClipRegion(region);
      // Comes after the red fill, which would otherwise count as unshown and reach beyond the
      // clip.
      clipped.MarkShown();
      c.paint(whole);
      c.paint(part);
      int inside = 0;
      int outside = 0;
      for (int y = 0; y < 550; ++y)
        for (int x = 0; x < 500; ++x) {
          // No case paints red, so any other colour in the unclipped picture means the operation
          // reached that pixel.
          const bool painted = free.At(x, y) != kRed;
          if (InRegion(region, x, y)) {
            inside += painted;
            ASSERT_EQ(clipped.At(x, y), free.At(x, y)) << "inside the clip at " << x << "," << y;
          } else {
            outside += painted;
            ASSERT_EQ(clipped.At(x, y), kRed) << "outside the clip at " << x << "," << y;
          }
        }
      // Without painted pixels on both sides of the edge, the comparisons above would pass for a
      // case that never met the clip.
      EXPECT_GT(inside, 0);
      EXPECT_GT(outside, 0);  // the case does cross the edge
      const PictureRect marked = clipped.Unshown();
      // The intersection equals the mark only if the mark lies within kClip. For the two-part
      // region this checks the enclosing rectangle; the pixel loop checks the corner left out.
      EXPECT_EQ(marked.Intersection(kClip), marked) << "marked beyond the clip";
      // Both regions have kClip as their enclosing rectangle, which is what ClipRect must return.
      EXPECT_EQ(part.ClipRect(), kClip);
    }
  }

  // Three cases touch the clip without entering it: row 130 and column 140 are the first ones
  // outside, and row 99 is the last one above.
  const Case beside[] = {
      {"a text left of the clip", [](TCanvas& c) { c.TextOut(20, 105, "Page Up"); }},
      {"a picture below it", [&](TCanvas& c) { c.Draw(110, 130, &b); }},
      {"a line above it", [](TCanvas& c) { c.MoveTo(90, 99), c.LineTo(150, 99); }},
      {"a rectangle right of it", [](TCanvas& c) { c.Rectangle(140, 90, 170, 140); }},
  };
  for (const Case& c : beside) {
    SCOPED_TRACE(c.what);
    canvas.SetClipRect(kClip);
    fb.MarkShown();
    const Framebuffer before = fb;
    c.paint(canvas);
    EXPECT_TRUE(fb.Unshown().Empty());
    EXPECT_TRUE(fb == before);
    // Painting again without the clip shows that the clip, and not an empty operation, kept the
    // picture unchanged.
    canvas.SetClipRect(Framebuffer::kWhole);
    c.paint(canvas);
    EXPECT_FALSE(fb.Unshown().Empty()) << "the case paints something without the clip";
  }
}

// A fill paints exactly the part of its rectangle inside the picture, as pixel-by-pixel painting does, for
// rectangles of every width (the wide ones' rows are copied from their first) and at every edge.
TEST(FramebufferFill, PaintsExactlyTheClippedRectangle) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Widths 15, 16 and 17 stand next to each other, beside a single pixel and the full picture. A
  // width of 0 and a y2 above y1 must paint nothing.
  const Case cases[] = {{0, 0, 500, 550},    {-20, -5, 600, 700}, {10, 20, 11, 21},   {3, 0, 4, 550},
                        {100, 7, 115, 300},  {100, 7, 116, 300},  {100, 7, 117, 301}, {490, 540, 520, 560},
                        {-10, 500, 40, 549}, {0, 549, 500, 550},  {250, 10, 250, 90}, {30, 90, 60, 40},
                        {480, -3, 499, 2}};
  const Pixel under = MakePixel(9, 8, 7);
  const Pixel ink = MakePixel(200, 100, 50);
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2);
    Framebuffer filled;
    Framebuffer expected;
    for (int y = 0; y < Framebuffer::kHeight; ++y)
      for (int x = 0; x < Framebuffer::kWidth; ++x) {
        filled.Set(x, y, under);
        expected.Set(x, y, under);
      }
    // Setting up the ground would otherwise leave the whole picture unshown and hide what the fill
    // marks.
    filled.MarkShown();
    filled.FillRect(c.x1, c.y1, c.x2, c.y2, ink);
    // The loops run over the unclipped rectangle, for instance from -20,-5, and rely on Set
    // ignoring points outside the picture.
    for (int y = c.y1; y < c.y2; ++y)
      for (int x = c.x1; x < c.x2; ++x) expected.Set(x, y, ink);
    // The two pictures differ in what they have marked as unshown, so this equality has to look at
    // the pixels alone.
    EXPECT_TRUE(filled == expected);
    const PictureRect inside = Framebuffer::Clip({c.x1, c.y1, c.x2, c.y2});
    // A fill that paints nothing must leave Unshown equal to a default PictureRect, not merely
    // empty.
    EXPECT_EQ(filled.Unshown(), inside.Empty() ? PictureRect{} : inside);
  }
}

}  // namespace
