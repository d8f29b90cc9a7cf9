// The screen map: the named regions of the drawing area that tests read back (tests/support/screen.map).
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/Framebuffer.h"

struct ScreenRegion {
  std::string name;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  PictureRect Rect() const { return {x, y, x + w, y + h}; }
  // The middle of the region, where a click on it goes.
  int CentreX() const { return x + w / 2; }
  int CentreY() const { return y + h / 2; }
};

// Reads a map file: NAME X Y W H a line, '#' comments and blank lines aside. Throws std::runtime_error naming
// the line when one makes no sense, a region lies outside the drawing area or a name comes twice.
std::vector<ScreenRegion> ReadScreenMap(const std::string& path);

// The map of the tests (read once); Region throws std::out_of_range naming an unknown region.
const std::vector<ScreenRegion>& ScreenMap();
const ScreenRegion& Region(const std::string& name);
