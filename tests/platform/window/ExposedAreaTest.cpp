// The exposed rectangles of the window system gathered into one repaint per burst, of those rectangles only.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "platform/window/ExposedArea.h"

// Shows a rectangle by its corners when a comparison fails.
static void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << "(" << r.x1 << "," << r.y1 << " .. " << r.x2 << "," << r.y2 << ")";
}

namespace {

using Parts = std::vector<PictureRect>;

// One thing the window system tells: a rectangle with the count of those still to come, or (with no
// rectangle) that the window was exposed, and then the repaint expected: none, or of these parts.
struct Told {
  std::optional<PictureRect> rectangle;
  int more = 0;
  std::optional<Parts> repaint = std::nullopt;
};

TEST(ExposedAreaTest, OneRepaintPerBurstOfItsRectangles) {
  constexpr PictureRect kWhole = Framebuffer::kWhole;
  constexpr PictureRect kSliver{450, 0, 500, 550};
  const auto exposed = [](std::optional<Parts> repaint) { return Told{std::nullopt, 0, repaint}; };
  const auto part = [](PictureRect r, int more) { return Told{r, more}; };
  // Seventeen rectangles of one burst, one beside the other along row 10.
  std::vector<Told> many;
  for (int i = 0; i <= static_cast<int>(ExposedArea::kMostParts); ++i)
    many.push_back(part({i * 20, 10, i * 20 + 10, 20}, static_cast<int>(ExposedArea::kMostParts) - i));
  many.push_back(exposed(Parts{{0, 10, static_cast<int>(ExposedArea::kMostParts) * 20 + 10, 20}}));
  struct Case {
    const char* what;
    std::vector<Told> told;
  };
  const Case cases[] = {
      {"no rectangles at all (another window system): the whole area, every time",
       {exposed(Parts{kWhole}), exposed(Parts{kWhole})}},
      {"one rectangle", {part(kSliver, 0), exposed(Parts{kSliver})}},
      {"a burst read at once: one repaint of its rectangles, not of the rectangle around them",
       {part({450, 0, 500, 500}, 1), part({0, 500, 500, 550}, 0),
        exposed(Parts{{450, 0, 500, 500}, {0, 500, 500, 550}})}},
      {"a burst whose notices come between its rectangles: nothing until its last one",
       {part({0, 0, 10, 10}, 2), exposed(std::nullopt), part({20, 20, 30, 30}, 1), exposed(std::nullopt),
        part({40, 40, 50, 50}, 0), exposed(Parts{{0, 0, 10, 10}, {20, 20, 30, 30}, {40, 40, 50, 50}}),
        exposed(Parts{kWhole})}},
      {"two bursts: the second repaints only its own part",
       {part({0, 0, 10, 10}, 0), exposed(Parts{{0, 0, 10, 10}}), part(kSliver, 0), exposed(Parts{kSliver})}},
      {"a rectangle beyond the drawing area is cut to it",
       {part({480, 500, 700, 800}, 0), exposed(Parts{{480, 500, 500, 550}})}},
      {"a burst wholly outside the area repaints nothing, not everything",
       {part({600, 0, 700, 10}, 0), exposed(Parts{})}},
      {"a burst of very many rectangles: the rectangle around them", many},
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
      EXPECT_EQ(area.WindowExposed(), t.repaint) << "notice " << i;
    }
  }
}

}  // namespace
