// Evaluates the screen checks on a picture of the drawing area.
#include "support/ScreenChecks.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "platform/drawing/TBitmap.h"
#include "support/GameFixture.h"
#include "support/PictureFile.h"
#include "support/ScreenMap.h"

namespace {

// Turns a check written as a string into a yes or no, with a phrase saying what the picture
// showed. ScreenChecker::Check cuts the string into word, region and argument, finds the region in
// the screen map, then tries the known words in turn. Colour checks rest on Count, while bitmap,
// same and differs rest on Differing, which DescribeDifference uses too. Failing runs Check over a
// list and keeps what does not hold. A check that does not hold is a result; a malformed one is an
// exception.
std::string Colour(Pixel p) {
  char text[8];
  // The mask drops the top byte, so '#', six digits and the terminating zero fill the eight chars
  // exactly.
  std::snprintf(text, sizeof text, "#%06x", p & 0xFFFFFFu);
  return text;
}

int Count(const Framebuffer& fb, const PictureRect& r, bool (*is)(Pixel)) {
  int n = 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) n += is(fb.At(x, y));
  return n;
}
bool IsYellow(Pixel p) {
  return p == kYellowPixel;
}
bool IsInk(Pixel p) {
  return (p & 0xFFFFFFu) != 0;
}
// The error box's paper, (240,240,240): the game itself never draws it.
bool IsBoxPaper(Pixel p) {
  return (p & 0xFFFFFFu) == 0xF0F0F0u;
}
// More pixels of the box's paper than this in a region: the box lies over it (its message and button aside).
constexpr int kBoxOver = 1000;

// The first pixel of the rectangle where the two pictures differ, and how many do.
std::string Differing(const Framebuffer& now, const Framebuffer& reference, const PictureRect& r,
                      int& count) {
  // Reset here, so callers get a fresh count; it goes on past the first difference, whose place
  // and colours alone are described.
  count = 0;
  std::string first;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x)
      if (now.At(x, y) != reference.At(x, y) && count++ == 0)
        first = "first at (" + std::to_string(x) + "," + std::to_string(y) + "): now " +
                Colour(now.At(x, y)) + ", reference " + Colour(reference.At(x, y));
  return count == 0 ? "equal" : std::to_string(count) + " pixels differ, " + first;
}

}  // namespace

CheckOutcome ScreenChecker::Check(const Framebuffer& picture, const std::string& check) const {
  const std::size_t colon = check.find(':');
  const std::size_t equals = check.find('=');
  // Must precede the test below, which would reject this form because its '=' comes before any
  // colon.
  if (check.rfind("picture=", 0) == 0) return Check(picture, "same:whole=" + check.substr(8));
  if (colon == std::string::npos || (equals != std::string::npos && equals < colon))
    throw std::runtime_error("not a screen check: " + check);
  const std::string word = check.substr(0, colon);
  std::string rest = check.substr(colon + 1);
  std::string argument;
  // Splits at the first '=', so the argument may hold further '=' and ':' characters:
  // text:whole:12=A:B=C gives the argument A:B=C and leaves whole:12, which the text branch below
  // cuts into region and points.
  if (word == "bitmap" || word == "bitmap-in" || word == "same" || word == "differs" || word == "text") {
    const std::size_t at = rest.find('=');
    if (at == std::string::npos) throw std::runtime_error(word + " needs REGION=...: " + check);
    argument = rest.substr(at + 1);
    rest = rest.substr(0, at);
  }
  int points = 0;
  if (word == "text") {
    const std::size_t at = rest.find(':');
    if (at == std::string::npos) throw std::runtime_error("text:REGION:POINTS=TEXT: " + check);
    points = std::stoi(rest.substr(at + 1));
    rest = rest.substr(0, at);
  }
  const ScreenRegion& region = Region(rest);
  const PictureRect r = region.Rect();
  const int area = region.w * region.h;

  if (word == "yellow" || word == "no-yellow" || word == "all-yellow") {
    const int n = Count(picture, r, IsYellow);
    const bool holds = word == "yellow" ? n > 0 : word == "no-yellow" ? n == 0 : n == area;
    return {holds, std::to_string(n) + " yellow pixels of " + std::to_string(area)};
  }
  if (word == "ink" || word == "no-ink") {
    const int n = Count(picture, r, IsInk);
    return {word == "ink" ? n > 0 : n == 0,
            std::to_string(n) + " pixels not black of " + std::to_string(area)};
  }
  if (word == "box-paper" || word == "no-box-paper") {
    const int n = Count(picture, r, IsBoxPaper);
    // The two words are not opposites: with 400 such pixels both fail, since box-paper needs more
    // than 1000 and no-box-paper needs none.
    return {word == "box-paper" ? n > kBoxOver : n == 0,
            std::to_string(n) + " pixels of the error box's paper of " + std::to_string(area)};
  }
  if (word == "bitmap") {
    TBitmap bitmap;
    const std::string file = argument.find('/') == std::string::npos ? assets + "/" + argument : argument;
    bitmap.LoadFromFile(file);
    // Checked before the overlay, so that the bitmap covers the region exactly and no pixel is set
    // outside it.
    if (bitmap.Width() != region.w || bitmap.Height() != region.h)
      throw std::runtime_error(check + ": the region is " + std::to_string(region.w) + " x " +
                               std::to_string(region.h) + ", the bitmap " + std::to_string(bitmap.Width()) +
                               " x " + std::to_string(bitmap.Height()));
    // The bitmap is laid over a copy of the picture, so Differing can report a mismatch as it does
    // for a reference; the "reference" colour in its text is then the bitmap's.
    Framebuffer drawn = picture;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        drawn.Set(region.x + x, region.y + y, bitmap.At(x, y) | 0xFF000000u);
    int n = 0;
    const std::string seen = Differing(picture, drawn, r, n);
    return {n == 0, seen + " from " + argument};
  }
  if (word == "bitmap-in") {
    TBitmap bitmap;
    bitmap.LoadFromFile(argument.find('/') == std::string::npos ? assets + "/" + argument : argument);
    // The <= lets the bitmap touch the region's far edges: 4 pixels wide in a region 10 wide, it
    // is tried at offsets 0 to 6. One larger than the region is never tried, so the check fails
    // instead of throwing as bitmap does.
    for (int y = region.y; y + bitmap.Height() <= region.y + region.h; ++y)
      for (int x = region.x; x + bitmap.Width() <= region.x + region.w; ++x) {
        bool all = true;
        for (int by = 0; all && by < bitmap.Height(); ++by)
          for (int bx = 0; all && bx < bitmap.Width(); ++bx)
            all = picture.At(x + bx, y + by) == (bitmap.At(bx, by) | 0xFF000000u);
        if (all) return {true, argument + " at (" + std::to_string(x) + "," + std::to_string(y) + ")"};
      }
    return {false, argument + " nowhere in the region"};
  }
  if (word == "text") {
    const bool holds = ShowsText(picture, region.x, region.y, points, argument);
    return {holds, holds ? "\"" + argument + "\" shown"
                         : "not \"" + argument + "\" at " + std::to_string(points) + " points; " +
                               std::to_string(Count(picture, r, IsYellow)) + " yellow pixels"};
  }
  if (word == "same" || word == "differs") {
    // An empty resolver means the argument is read as a picture file. Either way only the region's
    // pixels are compared.
    const Framebuffer other = reference ? reference(argument) : ReadArea(argument);
    int n = 0;
    const std::string seen = Differing(picture, other, r, n);
    return {word == "same" ? n == 0 : n > 0, seen + " (reference " + argument + ")"};
  }
  throw std::runtime_error("no such screen check: " + check);
}

// Keeps the order of the list. An exception from Check passes through, so one malformed check ends
// the run without a list.
std::vector<std::string> ScreenChecker::Failing(const Framebuffer& picture,
                                                const std::vector<std::string>& checks) const {
  std::vector<std::string> failing;
  for (const std::string& check : checks) {
    const CheckOutcome outcome = Check(picture, check);
    if (!outcome.holds) failing.push_back(check + ": " + outcome.seen);
  }
  return failing;
}

std::string DescribeDifference(const Framebuffer& now, const Framebuffer& reference) {
  int n = 0;
  std::string text = Differing(now, reference, Framebuffer::kWhole, n);
  if (n == 0) return text;
  std::string regions;
  for (const ScreenRegion& region : ScreenMap()) {
    // This region would be listed for every difference and say nothing about where it lies. Others
    // that overlap may each be named for the same pixel.
    if (region.name == "whole") continue;
    int inside = 0;
    Differing(now, reference, region.Rect(), inside);
    if (inside > 0) regions += (regions.empty() ? "" : ", ") + region.name;
  }
  return text + "; in " + (regions.empty() ? "no region of the map" : regions);
}
