// The picture's scale and bars on a screen of any size, clicks mapped back through them, and ORVEX_SCALE.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/drawing/Framebuffer.h"
#include "platform/window/ViewScale.h"

namespace {

TEST(ViewScaleTest, ThePictureTakesTheLargestWholeScaleThatFitsAndIsCentred) {
  struct Case {
    int outW;
    int outH;
    PictureView view;
  };
  for (const Case c : {
           Case{500, 550, {1, 0, 0}},        // the window itself: no bars
           Case{1024, 768, {1, 262, 109}},   // bars on both axes at scale 1
           Case{999, 1099, {1, 249, 274}},   // one pixel short of scale 2 either way
           Case{1000, 1100, {2, 0, 0}},      // exactly scale 2
           Case{1920, 1080, {1, 710, 265}},  // a wide screen too low for scale 2
           Case{1920, 1200, {2, 460, 50}},   // bars on both axes at scale 2
           Case{2560, 1440, {2, 780, 170}},  // bars left and right
           Case{1000, 2000, {2, 0, 450}},    // bars above and below only
           Case{1501, 1650, {3, 0, 0}},      // an odd pixel left over goes to the right
           Case{1600, 1651, {3, 50, 0}},     // and to the bottom
           Case{3840, 2160, {3, 1170, 255}}, Case{2000, 2200, {4, 0, 0}}, Case{2003, 2300, {4, 1, 50}},
           Case{300, 200, {1, -100, -175}},  // smaller than the picture: scale 1, centred, cut off
       }) {
    EXPECT_EQ(FitPicture(c.outW, c.outH), c.view) << c.outW << " x " << c.outH;
  }
}

TEST(ViewScaleTest, APointMapsBackThroughScaleAndBarsAndABarIsNoWhere) {
  struct Case {
    PictureView view;
    int x;
    int y;
    std::optional<PicturePoint> at;
  };
  const PictureView one{1, 0, 0};
  const PictureView oneBars{1, 262, 109};
  const PictureView twoBars{2, 460, 50};
  const PictureView threeSides{3, 1170, 0};
  const PictureView fourTopBottom{4, 0, 300};
  for (const Case c : {
           Case{one, 0, 0, PicturePoint{0, 0}},
           Case{one, 499, 549, PicturePoint{499, 549}},
           Case{one, 500, 10, std::nullopt},
           Case{one, 10, 550, std::nullopt},
           Case{one, -1, 10, std::nullopt},
           Case{oneBars, 262, 109, PicturePoint{0, 0}},
           Case{oneBars, 261, 200, std::nullopt},  // the left bar
           Case{oneBars, 300, 108, std::nullopt},  // the top bar
           Case{oneBars, 761, 658, PicturePoint{499, 549}},
           Case{oneBars, 762, 300, std::nullopt},                             // the right bar
           Case{oneBars, 300, 659, std::nullopt},                             // the bottom bar
           Case{twoBars, 460 + 380 * 2, 50 + 10 * 2, PicturePoint{380, 10}},  // inside the sound box
           Case{twoBars, 460 + 380 * 2 + 1, 50 + 10 * 2 + 1, PicturePoint{380, 10}},
           Case{twoBars, 460 + 341 * 2 - 1, 50 + 4 * 2, PicturePoint{340, 4}},  // the box's outline
           Case{twoBars, 459, 60, std::nullopt},
           Case{twoBars, 460 + 999, 50 + 1099, PicturePoint{499, 549}},
           Case{twoBars, 460 + 1000, 60, std::nullopt},
           Case{twoBars, 600, 49, std::nullopt},
           Case{twoBars, 600, 50 + 1100, std::nullopt},
           Case{threeSides, 1170 + 3 * 100 + 2, 3 * 200 + 2, PicturePoint{100, 200}},
           Case{threeSides, 1169, 10, std::nullopt},
           Case{threeSides, 1170 + 1500, 10, std::nullopt},
           Case{fourTopBottom, 4 * 250 + 3, 300 + 4 * 275 + 3, PicturePoint{250, 275}},
           Case{fourTopBottom, 100, 299, std::nullopt},
           Case{fourTopBottom, 100, 300 + 2200, std::nullopt},
           Case{fourTopBottom, 1999, 300 + 2199, PicturePoint{499, 549}},
       }) {
    EXPECT_EQ(OutputToPicture(c.view, c.x, c.y), c.at)
        << "scale " << c.view.scale << " at (" << c.view.x << ", " << c.view.y << "), point (" << c.x << ", "
        << c.y << ")";
  }
}

TEST(ViewScaleTest, EveryPixelOfTheScaledPictureMapsBackToTheOneItShows) {
  for (int scale = 1; scale <= 4; ++scale) {
    const PictureView view = FitPicture(Framebuffer::kWidth * scale + 37, Framebuffer::kHeight * scale + 12);
    ASSERT_EQ(view.scale, scale);
    for (int px : {0, 1, 250, 499})
      for (int dx = 0; dx < scale; ++dx) {
        const auto at = OutputToPicture(view, view.x + px * scale + dx, view.y + 549 * scale + dx);
        ASSERT_TRUE(at.has_value()) << scale;
        EXPECT_EQ(*at, (PicturePoint{px, 549})) << "scale " << scale << ", column " << px << " + " << dx;
      }
  }
}

// The window sizes the table below tries: the window's units against its output's pixels.
constexpr WindowOutput kPlain{500, 550, 500, 550};              // scale 1: a unit is a pixel
constexpr WindowOutput kDouble{500, 550, 1000, 1100};           // a high-density screen at scale 2
constexpr WindowOutput kOneAndAHalf{500, 550, 750, 825};        // scale 1.5: the picture at 1 on bars
constexpr WindowOutput kFullscreenAtOne{1024, 768, 1024, 768};  // the whole screen, bars on both axes
constexpr WindowOutput kFullscreenDouble{1280, 800, 2560,
                                         1600};  // the same at scale 2: picture at (780, 250)

std::string Describe(const WindowOutput& s) {
  return std::to_string(s.w) + " x " + std::to_string(s.h) + " units, " + std::to_string(s.outW) + " x " +
         std::to_string(s.outH) + " pixels";
}

TEST(ViewScaleTest, AClickInWindowUnitsGoesThroughTheOutputsPixelsToThePicture) {
  struct Case {
    WindowOutput sizes;
    int x;
    int y;
    std::optional<PicturePoint> at;
  };
  for (const Case c : {
           Case{kPlain, 380, 10, PicturePoint{380, 10}},
           Case{kPlain, 499, 549, PicturePoint{499, 549}},
           Case{kPlain, 500, 10, std::nullopt},
           Case{kDouble, 380, 10, PicturePoint{380, 10}},  // output (760, 20)
           Case{kDouble, 0, 0, PicturePoint{0, 0}},
           Case{kDouble, 499, 549, PicturePoint{499, 549}},  // output (998, 1098)
           Case{kDouble, 500, 10, std::nullopt},
           Case{kOneAndAHalf, 100, 100,
                PicturePoint{25, 13}},  // output (150, 150), the picture at (125, 137)
           Case{kOneAndAHalf, 416, 457, PicturePoint{499, 548}},  // output (624, 685)
           Case{kOneAndAHalf, 417, 300, std::nullopt},            // output (625, 450): the right bar
           Case{kOneAndAHalf, 83, 300, std::nullopt},             // output (124, 450): the left bar
           Case{kOneAndAHalf, 84, 300, PicturePoint{1, 313}},     // output (126, 450)
           Case{kOneAndAHalf, 200, 91, std::nullopt},             // output (300, 136): the top bar
           Case{kFullscreenAtOne, 262 + 380, 109 + 10, PicturePoint{380, 10}},
           Case{kFullscreenAtOne, 261, 200, std::nullopt},
           Case{kFullscreenDouble, 580, 130, PicturePoint{190, 5}},    // output (1160, 260)
           Case{kFullscreenDouble, 390, 125, PicturePoint{0, 0}},      // output (780, 250)
           Case{kFullscreenDouble, 389, 300, std::nullopt},            // output (778, 600): the left bar
           Case{kFullscreenDouble, 889, 674, PicturePoint{499, 549}},  // output (1778, 1348)
           Case{kFullscreenDouble, 890, 300, std::nullopt},            // the right bar
           Case{kFullscreenDouble, 600, 675, std::nullopt},            // the bottom bar
       }) {
    EXPECT_EQ(WindowToPicture(c.sizes, c.x, c.y), c.at)
        << Describe(c.sizes) << ", point (" << c.x << ", " << c.y << ")";
  }
}

TEST(ViewScaleTest, AnExposedRectangleInWindowUnitsCoversThePicturePixelsItShowsRoundedOutwards) {
  struct Case {
    WindowOutput sizes;
    int x;
    int y;
    int width;
    int height;
    std::optional<PictureRect> area;  // none: only bars
  };
  for (const Case c : {
           Case{kPlain, 10, 20, 30, 40, PictureRect{10, 20, 40, 60}},
           Case{kPlain, 450, 500, 100, 100, PictureRect{450, 500, 500, 550}},  // clipped to the picture
           Case{kDouble, 10, 20, 30, 40, PictureRect{10, 20, 40, 60}},         // output (20, 40)-(80, 120)
           Case{kOneAndAHalf, 100, 100, 1, 1, PictureRect{25, 13, 27, 15}},    // output (150, 150)-(152, 152)
           Case{kOneAndAHalf, 0, 0, 83, 91, std::nullopt},                     // the top left corner's bars
           Case{kFullscreenAtOne, 262, 109, 500, 550, PictureRect{0, 0, 500, 550}},
           Case{kFullscreenDouble, 390, 125, 1, 1, PictureRect{0, 0, 1, 1}},  // output (780, 250)-(782, 252)
           Case{kFullscreenDouble, 400, 130, 5, 3, PictureRect{10, 5, 15, 8}},
           Case{kFullscreenDouble, 0, 0, 100, 100, std::nullopt},
           Case{WindowOutput{0, 0, 0, 0}, 5, 5, 5, 5, Framebuffer::kWhole},  // no size yet: all of it
       }) {
    const PictureRect got = WindowAreaToPicture(c.sizes, c.x, c.y, c.width, c.height);
    const std::string where = Describe(c.sizes) + ", rectangle at (" + std::to_string(c.x) + ", " +
                              std::to_string(c.y) + ") of " + std::to_string(c.width) + " x " +
                              std::to_string(c.height);
    if (c.area) {
      EXPECT_EQ(got, *c.area) << where << ": got (" << got.x1 << "," << got.y1 << " .. " << got.x2 << ","
                              << got.y2 << ")";
    } else {
      EXPECT_TRUE(got.Empty()) << where;
    }
  }
}

TEST(ViewScaleTest, AnOutputShowsBarsWhereverThePictureDoesNotFillIt) {
  struct Case {
    int outW;
    int outH;
    bool bars;
  };
  for (const Case c : {
           Case{500, 550, false},                          // the window as the game opens it
           Case{1000, 1100, false},                        // the same at scale 2
           Case{1500, 1650, false}, Case{501, 550, true},  // one column to spare, on the right
           Case{500, 551, true},                           // one row to spare, at the bottom
           Case{1001, 1100, true}, Case{1024, 768, true},  // the dummy driver's whole screen
           Case{1920, 1200, true},                         // a wide screen at scale 2
           Case{1000, 2000, true},                         // bars above and below only
           Case{300, 200, false},                          // smaller than the picture: cut off, no bars
       }) {
    EXPECT_EQ(OutputHasBars(c.outW, c.outH), c.bars) << c.outW << " x " << c.outH;
  }
}

TEST(ViewScaleTest, OrvexScaleTakesAWholeNumberFromOneToEightAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<int> scale;
    bool refused;
  };
  for (const Case c : {
           Case{nullptr, std::nullopt, false},
           Case{"", std::nullopt, false},
           Case{"1", 1, false},
           Case{"2", 2, false},
           Case{"8", 8, false},
           Case{"08", 8, false},
           Case{"0", std::nullopt, true},
           Case{"9", std::nullopt, true},
           Case{"10", std::nullopt, true},
           Case{"-2", std::nullopt, true},
           Case{"+2", std::nullopt, true},
           Case{"2x", std::nullopt, true},
           Case{" 2", std::nullopt, true},
           Case{"2.0", std::nullopt, true},
           Case{"two", std::nullopt, true},
           Case{"99999999999999999999", std::nullopt, true},
       }) {
    std::string error = "left over";
    EXPECT_EQ(ParseRequestedScale(c.text, error), c.scale) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(!error.empty(), c.refused) << (c.text ? c.text : "(unset)") << ": " << error;
    if (c.refused) {
      EXPECT_NE(error.find(std::string("ORVEX_SCALE=\"") + c.text + "\""), std::string::npos) << error;
      EXPECT_NE(error.find("1 to 8"), std::string::npos) << error;
    }
  }
}

}  // namespace
