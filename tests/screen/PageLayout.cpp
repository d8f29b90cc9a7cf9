// The page layout's rules: targets for fingers, in the window, apart from each other and from the picture.
#include "screen/PageLayout.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

// A thing placed on the page, with the numbers of its line. A viewport line gives a width and a
// height only, so its x and y stay 0.
struct Box {
  std::string name;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

std::string Said(const Box& b) {
  std::ostringstream out;
  out << b.name << " (" << b.x << "," << b.y << " " << b.w << " x " << b.h << ")";
  return out.str();
}

// The comparisons are strict, so boxes that share an edge, or have no width, do not overlap: a
// right edge at 172 against a left edge at 172 asks 172 > 172, which is false.
bool Overlap(const Box& a, const Box& b) {
  return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) &&
         std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
}

bool Inside(const Box& b, double width, double height) {
  return b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height;
}

}  // namespace

std::vector<std::string> PageLayoutFaults(const std::string& text) {
  std::optional<Box> viewport;
  std::optional<Box> picture;
  std::vector<Box> buttons;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The comment goes before the words are read, so it does not count as a word too many, and a
    // line holding nothing else is skipped.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    Box b;
    b.name = word;
    // A button's name replaces the line's first word in b.name. With no name to read the line is
    // refused below. In "button 1 2 3 4" the name is 1, and the height is then missing.
    const bool named = word == "button" && static_cast<bool>(words >> b.name);
    bool read = false;
    if (word == "viewport") {
      read = static_cast<bool>(words >> b.w >> b.h);
    } else if (word == "picture" || named) {
      read = static_cast<bool>(words >> b.x >> b.y >> b.w >> b.h);
    }
    std::string more;
    // A size of 0 passes here and ends as a fault below, while a negative one makes the whole
    // layout an error.
    if (!read || words >> more || b.w < 0 || b.h < 0 || (word == "viewport" && viewport) ||
        (word == "picture" && picture))
      throw std::invalid_argument("a layout line that makes no sense: " + line);
    if (word == "viewport") {
      viewport = b;
    } else if (word == "picture") {
      picture = b;
    } else {
      buttons.push_back(b);
    }
  }
  if (!viewport || !picture) throw std::invalid_argument("a layout names its viewport and its picture");

  std::vector<std::string> faults;
  const double width = viewport->w;
  const double height = viewport->h;
  if (picture->w <= 0 || picture->h <= 0 || !Inside(*picture, width, height))
    faults.push_back("the " + Said(*picture) + " is not wholly in the window");
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Box& b = buttons[i];
    if (b.w < kSmallestTarget || b.h < kSmallestTarget)
      faults.push_back("the button " + Said(b) + " is smaller than a finger's target");
    if (!Inside(b, width, height)) faults.push_back("the button " + Said(b) + " is not wholly in the window");
    if (Overlap(b, *picture)) faults.push_back("the button " + Said(b) + " covers the picture");
    // Starting after i judges each pair once and no button against itself.
    for (std::size_t j = i + 1; j < buttons.size(); ++j)
      if (Overlap(b, buttons[j]))
        faults.push_back("the buttons " + Said(b) + " and " + Said(buttons[j]) + " overlap");
  }
  return faults;
}
