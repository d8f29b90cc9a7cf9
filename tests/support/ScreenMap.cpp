// Reads the screen map the tests share.
#include "support/ScreenMap.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

// Reads named rectangles from a text file, rejecting bad lines with their path and number, and
// serves them to the tests. ScreenMap keeps one list for the whole run, and Region searches it by
// name, so the references it returns stay valid.
std::vector<ScreenRegion> ReadScreenMap(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::vector<ScreenRegion> regions;
  std::set<std::string> names;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    std::istringstream words(line);
    ScreenRegion r;
    if (!(words >> r.name) || r.name[0] == '#') continue;
    std::string rest;
    if (!(words >> r.x >> r.y >> r.w >> r.h) || (words >> rest))
      throw std::runtime_error(where + "not NAME X Y W H: " + line);
    // The -1 gives the last pixel inside: x 400 with w 100 ends at 499. Sizes below 1 are refused
    // first, so the two corners settle the whole rectangle.
    if (r.w < 1 || r.h < 1 || !Framebuffer::Contains(r.x, r.y) ||
        !Framebuffer::Contains(r.x + r.w - 1, r.y + r.h - 1))
      throw std::runtime_error(where + "the region lies outside the 500 x 550 drawing area: " + line);
    if (!names.insert(r.name).second) throw std::runtime_error(where + "a second region named " + r.name);
    regions.push_back(r);
  }
  return regions;
}

const std::vector<ScreenRegion>& ScreenMap() {
  // Read on the first call; if reading throws, the next call tries again.
  static const std::vector<ScreenRegion> map = ReadScreenMap(ORVEX_SCREEN_MAP);
  return map;
}

const ScreenRegion& Region(const std::string& name) {
  for (const ScreenRegion& r : ScreenMap())
    if (r.name == name) return r;
  throw std::out_of_range("no region named " + name + " in the screen map");
}
