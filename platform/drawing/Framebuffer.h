// The window's picture: 500 x 550 pixels in memory, drawn by the canvas and shown by the application.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/drawing/Color.h"

// Columns x1 .. x2-1 of rows y1 .. y2-1; empty when either range is.
struct PictureRect {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;

  bool Empty() const { return x1 >= x2 || y1 >= y2; }
  // The smallest rectangle holding both.
  void Add(const PictureRect& other) {
    if (other.Empty()) return;
    if (Empty()) {
      *this = other;
      return;
    }
    x1 = std::min(x1, other.x1);
    y1 = std::min(y1, other.y1);
    x2 = std::max(x2, other.x2);
    y2 = std::max(y2, other.y2);
  }
  // The part of this rectangle inside the other.
  PictureRect Intersection(const PictureRect& other) const {
    return {std::max(x1, other.x1), std::max(y1, other.y1), std::min(x2, other.x2), std::min(y2, other.y2)};
  }
  bool Contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
  bool operator==(const PictureRect&) const = default;
};

class Framebuffer {
 public:
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 550;
  static constexpr PictureRect kWhole{0, 0, kWidth, kHeight};

  // All black, and all of it not yet shown.
  Framebuffer() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, kBlackPixel) {}

  // Whether (x, y) lies inside the area.
  static constexpr bool Contains(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
  // The part of the rectangle inside the area.
  static PictureRect Clip(PictureRect r) {
    return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kWidth), std::min(r.y2, kHeight)};
  }

  // The pixel at (x, y); black outside the area.
  Pixel At(int x, int y) const { return Contains(x, y) ? pixels_[Index(x, y)] : kBlackPixel; }
  // Paints one pixel; a position outside the area is left out.
  void Set(int x, int y, Pixel p) {
    if (!Contains(x, y)) return;
    pixels_[Index(x, y)] = p;
    unshown_.Add({x, y, x + 1, y + 1});
  }
  // Paints columns x1 .. x2-1 of rows y1 .. y2-1, clipped to the area.
  void FillRect(int x1, int y1, int x2, int y2, Pixel p);

  // The kWidth x kHeight pixels, row by row from the top; valid as long as the framebuffer.
  const Pixel* Data() const { return pixels_.data(); }
  // The first row of a rectangle inside the area that the caller is about to paint, and nothing outside it;
  // the next rows follow kWidth pixels apart.
  Pixel* MutableRows(const PictureRect& inside) {
    unshown_.Add(inside);
    return pixels_.data() + Index(0, inside.y1);
  }

  // Everything painted since the viewer last showed the picture, as one rectangle (empty when nothing was).
  const PictureRect& Unshown() const { return unshown_; }
  // Called once the viewer shows the picture as it is now: Unshown() is empty until the next paint.
  void MarkShown() { unshown_ = {}; }

  bool operator==(const Framebuffer& other) const { return pixels_ == other.pixels_; }

 private:
  static constexpr std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }
  std::vector<Pixel> pixels_;
  // A new picture has never been shown.
  PictureRect unshown_{0, 0, kWidth, kHeight};
};
