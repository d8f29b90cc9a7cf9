// The exposed rectangles of the window system gathered into repaints of exactly those rectangles.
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
// rectangle) that the window was exposed, and then the repaint expected at once: none, or of these parts.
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
  // Seventeen rectangles of one burst, one beside the other along row 10: the first sixteen are repainted as
  // the sixteenth comes, the last one at the notice.
  std::vector<Told> many;
  const int most = static_cast<int>(ExposedArea::kMostParts);
  Parts first;
  for (int i = 0; i <= most; ++i) {
    const PictureRect r{i * 20, 10, i * 20 + 10, 20};
    many.push_back(part(r, most - i));
    if (i < most) first.push_back(r);
    if (i == most - 1) many.back().repaint = first;
  }
  many.push_back(exposed(Parts{{most * 20, 10, most * 20 + 10, 20}}));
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
      {"a burst of very many rectangles: exactly them, a few at a time", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExposedArea area;
    for (std::size_t i = 0; i < c.told.size(); ++i) {
      const Told& t = c.told[i];
      if (t.rectangle) {
        EXPECT_EQ(area.Add(*t.rectangle, t.more), t.repaint) << "rectangle " << i;
        continue;
      }
      EXPECT_EQ(area.WindowExposed(), t.repaint) << "notice " << i;
    }
  }
}

// A ring of many rectangles round a middle that was never exposed: the repaints cover every pixel of the ring
// and none of the middle, each of at most kMostParts rectangles.
TEST(ExposedAreaTest, AnyNumberOfRectanglesRepaintsOnlyThem) {
  Parts ring;
  for (int i = 0; i < 40; ++i) {
    ring.push_back({100 + 5 * i, 100, 105 + 5 * i, 110});  // top
    ring.push_back({100 + 5 * i, 290, 105 + 5 * i, 300});  // bottom
  }
  for (int i = 0; i < 18; ++i) {
    ring.push_back({100, 110 + 10 * i, 110, 120 + 10 * i});  // left
    ring.push_back({290, 110 + 10 * i, 300, 120 + 10 * i});  // right
  }
  ExposedArea area;
  std::vector<Parts> repaints;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (auto now = area.Add(ring[i], static_cast<int>(ring.size() - 1 - i))) repaints.push_back(*now);
  }
  if (auto rest = area.WindowExposed()) repaints.push_back(*rest);
  int covered = 0;
  for (const Parts& repaint : repaints) {
    EXPECT_LE(repaint.size(), ExposedArea::kMostParts);
    for (const PictureRect& r : repaint) {
      EXPECT_TRUE(r.Intersection({110, 110, 290, 290}).Empty()) << "the middle is repainted";
      covered += (r.x2 - r.x1) * (r.y2 - r.y1);
    }
  }
  EXPECT_EQ(covered, 2 * 200 * 10 + 2 * 10 * 180) << "the ring is not repainted whole, once";
}

}  // namespace
