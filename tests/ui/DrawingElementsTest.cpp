// The drawing elements at their places, by pixels, with the real font's metrics.
#include <gtest/gtest.h>

#include <string>

#include "support/GameFixture.h"

namespace {

// Checks the form's drawing steps one at a time by counting yellow pixels in parts of the picture
// or comparing whole pictures. Each test gets its own Game with a cleared picture and a yellow
// pen, sets the state it needs, calls the drawing methods directly and reads the result through
// fb(). Rectangles leave out their right and bottom bounds, so x to x + 1 is a single column.
// Where a redraw matters, a copy of an earlier picture serves as the reference.
class DrawingElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.ClearPicture();
    // DrawFrameLines() is tested without qor00() before it, so the pen has to be yellow already
    // for its lines to be counted.
    game.form().Canvas.Pen.Color = clYellow;
  }
  const Framebuffer& fb() { return game.picture(); }
  TCanvas& canvas() { return game.form().Canvas; }
  // Columns in x1 .. x2-1 that hold a yellow pixel in rows y1 .. y2-1.
  std::vector<int> InkColumns(int x1, int x2, int y1, int y2) {
    std::vector<int> cols;
    for (int x = x1; x < x2; ++x)
      if (CountPixels(fb(), x, y1, x + 1, y2, kYellowPixel) > 0) cols.push_back(x);
    return cols;
  }
  Game game;
};

TEST_F(DrawingElementsTest, FrameLinesCoverTheWholeWidthOfRows20And540) {
  game.form().DrawFrameLines();
  for (int row : {20, 540}) EXPECT_EQ(CountPixels(fb(), 0, row, 500, row + 1, kYellowPixel), 500) << row;
  // Two rows of 500 make 1000, so this total also rules out yellow anywhere else in the picture.
  EXPECT_EQ(CountPixels(fb(), 0, 0, 500, 550, kYellowPixel), 1000);
}

TEST_F(DrawingElementsTest, Qor00DrawsFramesAndStatusLineAndLeavesThePenYellow) {
  // SetUp() left the pen yellow; starting from black shows that qor00() sets the colour itself.
  canvas().Pen.Color = clBlack;
  game.form().qor00();
  EXPECT_EQ(canvas().Pen.Color, clYellow);
  EXPECT_EQ(CountPixels(fb(), 0, 20, 500, 21, kYellowPixel), 500);
  EXPECT_GT(CountPixels(fb(), 9, 2, 340, 17, kYellowPixel), 100);  // the credit text
  EXPECT_TRUE(NonePixels(fb(), 0, 21, 500, 540, kYellowPixel));    // the field is untouched
  EXPECT_TRUE(AtRestingState(canvas()));
}

TEST_F(DrawingElementsTest, StatusBoxesAreClosedOutlinesWithAllCorners) {
  game.form().DrawStatusLine();
  struct Box {
    int a, b;
  };
  for (const Box box : {Box{340, 420}, Box{439, 462}, Box{470, 493}}) {
    SCOPED_TRACE(box.a);
    // Both corners belong to an edge: the box from 340 to 420 needs 420 - 340 + 1 = 81 pixels in
    // rows 3 and 17, and 15 in each side, rows 3 to 17.
    for (int y : {3, 17})
      EXPECT_EQ(CountPixels(fb(), box.a, y, box.b + 1, y + 1, kYellowPixel), box.b - box.a + 1);
    for (int x : {box.a, box.b}) EXPECT_EQ(CountPixels(fb(), x, 3, x + 1, 18, kYellowPixel), 15);
    EXPECT_EQ(fb().At(box.a - 1, 3), kBlackPixel);
    EXPECT_EQ(fb().At(box.b + 1, 17), kBlackPixel);
  }
}

TEST_F(DrawingElementsTest, StatusLineTextHasTheLengthsAndTheSoundWordSitsInsideItsBox) {
  const std::string middle = "    Version 1.4      <S>ound   ";
  ASSERT_EQ(std::string(TForm1::kCreditText).size(), 39u);
  ASSERT_EQ(middle.size(), 31u);
  for (const std::string word : {"Off", "On"}) {
    SCOPED_TRACE(word);
    // 39 + 31 characters and the 3 of "Off" make 73; "On" gives 72.
    EXPECT_EQ((TForm1::kCreditText + middle + word).size(), word == "Off" ? 73u : 72u);
    // by the font's own metrics: the label's cell starts and the word's cell ends inside the box
    const int labelStart = 9 + canvas().TextWidth(TForm1::kCreditText + std::string("    Version 1.4      "));
    const int end = labelStart + canvas().TextWidth("<S>ound   " + word);
    EXPECT_GT(labelStart, 340);
    EXPECT_LT(end, 421);
    // and by the pixels: inside the box rows, ink reaches from the label into the box but not across it
    game.ClearPicture();
    game.state().SoundState = word;
    game.form().DrawStatusLine();
    const auto cols = InkColumns(341, 420, 4, 17);
    ASSERT_FALSE(cols.empty());
    // Columns 421 to 438 are the gap between the sound box and the first level box, whose left
    // edge is at 439.
    EXPECT_TRUE(InkColumns(421, 439, 4, 17).empty());
    const auto before = InkColumns(300, 340, 4, 17);
    ASSERT_FALSE(before.empty());  // "Version 1.4" ends left of the box
    EXPECT_LT(before.back(), 340);
  }
}

TEST_F(DrawingElementsTest, LevelMarkStandsRightOfItsDigitInsideItsBox) {
  struct Case {
    std::uint8_t level;
    int markX, otherX;
  };
  for (const Case c : {Case{1, 452, 485}, Case{2, 485, 452}}) {
    // A std::uint8_t would be printed as a character, so it is widened to show 1 or 2.
    SCOPED_TRACE(int{c.level});
    game.ClearPicture();
    game.state().Level = c.level;
    game.form().DrawStatusLine();
    EXPECT_GT(CountPixels(fb(), c.markX, 4, c.markX + 5, 17, kYellowPixel), 3);
    EXPECT_TRUE(NonePixels(fb(), c.otherX, 4, c.otherX + 5, 17, kYellowPixel));
    // the digits stay clear of the marks: "1" ends before 452 and "2" before 485
    const auto one = InkColumns(440, 452, 4, 17);
    const auto two = InkColumns(471, 485, 4, 17);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
  }
}

TEST_F(DrawingElementsTest, LevelChoiceMovesTheMarkAndRedrawsOnlyTheLevelBoxes) {
  game.form().qor00();
  // This must be a copy: fb() refers to the live picture, which the next calls change.
  const Framebuffer level1 = fb();
  game.form().ChooseLevel(2);
  EXPECT_EQ(game.state().Level, 2);
  EXPECT_EQ(CountPixels(fb(), Region("mark_level1_cell"), kYellowPixel), 0);
  EXPECT_GT(CountPixels(fb(), Region("mark_level2_cell"), kYellowPixel), 3);
  game.form().ChooseLevel(1);
  // The way back to level 1 must restore every pixel, so a remnant of the other mark fails here.
  EXPECT_TRUE(fb() == level1);
}

TEST_F(DrawingElementsTest, SpeedIndicatorNumbersCoverEachOther) {
  struct Case {
    int from, to;
  };
  // The pairs go from two digits to one, from one to two, and between equal lengths: after 60, a
  // lone 1 must also cover the place of the wider number.
  for (const Case c : {Case{10, 9}, Case{9, 10}, Case{60, 1}, Case{99, 98}, Case{1, 99}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    game.ClearPicture();
    game.state().TickInterval = c.to;
    game.form().DrawSpeedIndicator();
    // The reference is the new number drawn on a cleared picture; drawing it over the old one must
    // give the same.
    const Framebuffer fresh = fb();
    game.ClearPicture();
    game.state().TickInterval = c.from;
    game.form().DrawSpeedIndicator();
    game.state().TickInterval = c.to;
    game.form().DrawSpeedIndicator();
    EXPECT_TRUE(fb() == fresh);
    EXPECT_EQ(game.state().ScratchText, std::to_string(c.to));
    EXPECT_TRUE(AtRestingState(canvas()));
  }
}

TEST_F(DrawingElementsTest, SpeedIndicatorLabelsEndLeftOfTheNumber) {
  game.state().TickInterval = 88;
  game.form().DrawSpeedLabels();
  EXPECT_TRUE(NonePixels(fb(), 390, 290, 500, 350, kYellowPixel));
  EXPECT_GT(CountPixels(fb(), 320, 303, 390, 335, kYellowPixel), 40);
  // The number is drawn only after the columns from 390 on proved free of label ink, so the rows
  // counted there are its own.
  game.form().DrawSpeedNumber();
  // the number is drawn in 23 point: its digits are taller than the labels' 13-pixel cells
  const auto rows = [&] {
    int first = -1, last = -1;
    for (int y = 290; y < 350; ++y)
      if (CountPixels(fb(), 390, y, 500, y + 1, kYellowPixel)) {
        if (first < 0) first = y;
        last = y;
      }
    // Both end rows count: ink from 303 to 325 gives 23. With no ink the result is 1, which still
    // fails the check for 20.
    return last - first + 1;
  }();
  EXPECT_GE(rows, 20);
}

TEST_F(DrawingElementsTest, BlanksAtEighteenPointCoverTheTitleLines) {
  game.form().DrawTitleTexts();
  // Without title ink to begin with, finding no yellow after the blanks would prove nothing.
  ASSERT_GT(CountPixels(fb(), 200, 80, 500, 140, kYellowPixel), 100);
  // The size of a blank's cell follows the font, so the size is set before the blanks are drawn.
  canvas().Font.Size = 18;
  canvas().TextOut(200, 80, std::string(24, ' '));
  canvas().TextOut(200, 110, std::string(44, ' '));
  EXPECT_TRUE(NonePixels(fb(), 0, 21, 500, 170, kYellowPixel));
}

TEST_F(DrawingElementsTest, TitlePictureLiesInsideTheAreaTheFirstSpacePaintsBlack) {
  const TBitmap& title = *game.state().TitleImage;
  // From its corner at (80, 170), a picture of at most 370 by 250 ends before x 450 and y 420.
  EXPECT_LE(title.Width(), 370);
  EXPECT_LE(title.Height(), 250);
  game.form().DrawTitleTexts();
  EXPECT_TRUE(ShowsBitmap(fb(), 80, 170, title));
  EXPECT_EQ(canvas().Font.Size, 18);  // left for the speed indicator drawn next
}

TEST_F(DrawingElementsTest, PadShowsWhatLiesBeneathThroughItsPureBlackOnly) {
  GameState& s = game.state();
  s.PadX = 200;
  s.PadY = 509;
  // The strip's top rows are black sky: it is drawn higher here, so that its surface lies under the pad.
  canvas().Draw(0, 500, s.GroundImage);
  const Framebuffer ground = fb();
  game.form().qor03();
  const TBitmap& pad = *s.PadImage;
  int throughs = 0;
  for (int y = 0; y < pad.Height(); ++y)
    for (int x = 0; x < pad.Width(); ++x) {
      const Pixel p = pad.At(x, y);
      // The mask drops the top byte, so only three zero colour bytes count as see-through;
      // 0x010101 must be drawn as it is.
      const bool pureBlack = (p & 0xFFFFFF) == 0;
      // Black showing through black proves nothing, so only places where the ground has a colour
      // are counted.
      throughs += pureBlack && (ground.At(200 + x, 509 + y) & 0xFFFFFF) != 0;
      EXPECT_EQ(fb().At(200 + x, 509 + y), pureBlack ? ground.At(200 + x, 509 + y) : p) << x << "," << y;
    }
  EXPECT_GT(throughs, 0) << "no ground beneath the pad's transparent pixels";
  EXPECT_FALSE(pad.Transparent);
  const Framebuffer once = fb();
  // A second drawing at the same place must change nothing.
  game.form().qor03();
  EXPECT_TRUE(fb() == once);
}

}  // namespace
