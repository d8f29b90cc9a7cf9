// The exposed rectangles of the window system gathered into one repaint per burst, of their union only.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ExposedArea.h"

namespace {

// One thing the window system tells: a rectangle with the count of those still to come, or (with no
// rectangle) that the window was exposed, and then the repaint expected: none, or of this part.
struct Told {
  std::optional<PictureRect> rectangle;
  int more = 0;
  std::optional<PictureRect> repaint = std::nullopt;
};

TEST(ExposedAreaTest, OneRepaintPerBurstOfTheUnionOfItsRectangles) {
  constexpr PictureRect kWhole = Framebuffer::kWhole;
  constexpr PictureRect kSliver{450, 0, 500, 550};
  const auto exposed = [](std::optional<PictureRect> repaint) { return Told{std::nullopt, 0, repaint}; };
  const auto part = [](PictureRect r, int more) { return Told{r, more}; };
  struct Case {
    const char* what;
    std::vector<Told> told;
  };
  const Case cases[] = {
      {"no rectangles at all (another window system): the whole area, every time",
       {exposed(kWhole), exposed(kWhole)}},
      {"one rectangle", {part(kSliver, 0), exposed(kSliver)}},
      {"a burst read at once: one repaint of the union",
       {part({450, 0, 500, 100}, 2), part({450, 100, 500, 300}, 1), part({10, 540, 20, 550}, 0),
        exposed(PictureRect{10, 0, 500, 550})}},
      {"a burst whose notices come between its rectangles: nothing until its last one",
       {part({0, 0, 10, 10}, 2), exposed(std::nullopt), part({20, 20, 30, 30}, 1), exposed(std::nullopt),
        part({40, 40, 50, 50}, 0), exposed(PictureRect{0, 0, 50, 50}), exposed(kWhole)}},
      {"two bursts: the second repaints only its own part",
       {part({0, 0, 10, 10}, 0), exposed(PictureRect{0, 0, 10, 10}), part(kSliver, 0), exposed(kSliver)}},
      {"a rectangle beyond the drawing area is cut to it",
       {part({480, 500, 700, 800}, 0), exposed(PictureRect{480, 500, 500, 550})}},
      {"a burst wholly outside the area repaints nothing, not everything",
       {part({600, 0, 700, 10}, 0), exposed(PictureRect{})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExposedArea area;
    for (std::size_t i = 0; i < c.told.size(); ++i) {
      const Told& t = c.told[i];
      if (t.rectangle) {
        area.Add(*t.rectangle, t.more);
        continue;
      }
      const std::optional<PictureRect> got = area.WindowExposed();
      ASSERT_EQ(got.has_value(), t.repaint.has_value()) << "notice " << i;
      if (got) {
        EXPECT_EQ(got->Empty(), t.repaint->Empty()) << "notice " << i;
        if (!got->Empty()) {
          EXPECT_EQ(*got, *t.repaint)
              << "notice " << i << ": " << got->x1 << "," << got->y1 << " .. " << got->x2 << "," << got->y2;
        }
      }
    }
  }
}

}  // namespace
