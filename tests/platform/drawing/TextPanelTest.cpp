// The panel of text drawn over a picture: framed where the screen map says, its rows in columns, the rest
// kept.
#include "platform/drawing/TextPanel.h"

#include <gtest/gtest.h>

#include "platform/drawing/Color.h"
#include "platform/drawing/TextRenderer.h"
#include "support/GameFixture.h"
#include "support/ScreenMap.h"

namespace {

const Pixel kYellow = ToPixel(clYellow);
const Pixel kGrey = 0xFF808080u;

Framebuffer Grey() {
  Framebuffer picture;
  picture.FillRect(0, 0, Framebuffer::kWidth, Framebuffer::kHeight, kGrey);
  return picture;
}

int Count(const Framebuffer& fb, const char* region, Pixel p) {
  return CountPixels(fb, Region(region), p);
}

TEST(TextPanel, IsFramedAtItsPlaceAndLeavesTheRestOfThePicture) {
  Framebuffer picture = Grey();
  DrawTextPanel(picture, TextRenderer::Shared(),
                {{"The best landings"}, {}, {"Level 1", "speed"}, {"1.", "2.00"}});
  const ScreenRegion panel = Region("best_landings_panel");
  EXPECT_EQ(Count(picture, "best_landings_frame_top", kYellow), panel.w);
  EXPECT_EQ(Count(picture, "best_landings_frame_bottom", kYellow), panel.w);
  EXPECT_GT(Count(picture, "best_landings_title", kYellow), 50);
  // inside: black and yellow only; outside: the picture as it was
  const ScreenRegion inside = Region("best_landings_inside");
  const int area = inside.w * inside.h;
  EXPECT_EQ(
      Count(picture, "best_landings_inside", kYellow) + Count(picture, "best_landings_inside", 0xFF000000u),
      area);
  const int outside = Framebuffer::kWidth * Framebuffer::kHeight - panel.w * panel.h;
  EXPECT_EQ(CountPixels(picture, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight, kGrey), outside);
}

TEST(TextPanel, PutsEachColumnPastTheWidestCellBeforeIt) {
  Framebuffer narrow = Grey();
  Framebuffer wide = Grey();
  DrawTextPanel(narrow, TextRenderer::Shared(), {{"1.", "x"}});
  DrawTextPanel(wide, TextRenderer::Shared(), {{"1.", "x"}, {"a much wider cell", ""}});
  // the second column's "x" moves right with the first column's widest cell
  const ScreenRegion title = Region("best_landings_title");
  EXPECT_FALSE(SameRegion(narrow, wide, title.x, title.y, title.x + title.w, title.y + title.h));
}

TEST(TextPanel, LeavesOutRowsPastTheBottom) {
  std::vector<std::vector<std::string>> rows(100, {"row"});
  Framebuffer picture = Grey();
  DrawTextPanel(picture, TextRenderer::Shared(), rows);
  EXPECT_EQ(Count(picture, "best_landings_frame_bottom", kYellow), Region("best_landings_panel").w);
  const ScreenRegion panel = Region("best_landings_panel");
  // the last rows of the inside, above the bottom frame line, hold no text
  EXPECT_EQ(CountPixels(picture, panel.x + 1, panel.y + panel.h - 12, panel.x + panel.w - 1,
                        panel.y + panel.h - 1, kYellow),
            0);
}

}  // namespace
