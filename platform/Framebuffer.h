// The window's picture: 500 x 550 pixels in memory, drawn by the canvas and shown by the application.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Color.h"

class Framebuffer {
 public:
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 550;

  Framebuffer() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, kBlackPixel) {}

  static constexpr bool Contains(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

  // The pixel at (x, y); black outside the area.
  Pixel At(int x, int y) const { return Contains(x, y) ? pixels_[Index(x, y)] : kBlackPixel; }
  // Paints one pixel; a position outside the area is left out.
  void Set(int x, int y, Pixel p) {
    if (!Contains(x, y)) return;
    pixels_[Index(x, y)] = p;
    ++generation_;
  }
  // Paints columns x1 .. x2-1 of rows y1 .. y2-1, clipped to the area.
  void FillRect(int x1, int y1, int x2, int y2, Pixel p);

  const Pixel* Data() const { return pixels_.data(); }
  Pixel* MutableRow(int y) {
    ++generation_;
    return pixels_.data() + Index(0, y);
  }
  // Grows with every change, so a viewer can tell whether there is anything new to show.
  std::uint64_t Generation() const { return generation_; }

  bool operator==(const Framebuffer& other) const { return pixels_ == other.pixels_; }

 private:
  static constexpr std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }
  std::vector<Pixel> pixels_;
  std::uint64_t generation_ = 0;
};
