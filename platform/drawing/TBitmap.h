// A picture read from a Windows bitmap file, drawn by the canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/Color.h"

class TBitmap {
 public:
  // The largest picture accepted, chosen for memory: at most 8192 pixels a side and 4 Mi pixels in all (2048
  // x 2048), 16 MiB in memory, about 64 MiB at the peak of reading it. A picture larger than the drawing area
  // is drawn clipped to it, as every picture is.
  static constexpr int kMaxWidth = 8192;
  static constexpr int kMaxHeight = 8192;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 22;

  // Reads the file into this bitmap. Raises EFOpenError when it cannot be opened (missing, unreadable,
  // not a regular file) and EInvalidGraphic when it holds no valid bitmap; the bitmap is then empty.
  void LoadFromFile(const std::string& FileName);
  // Reads a bitmap from bytes already in memory; raises EInvalidGraphic as LoadFromFile does.
  void LoadFromMemory(const void* data, std::size_t size);

  // Nothing loaded, or the last load failed.
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixel at (x, y), which must lie inside the picture; row 0 is the top one.
  Pixel At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
  }
  // The Width() pixels of row y (0 .. Height()-1), from the left.
  const Pixel* Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  bool Transparent = false;
  TColor TransparentColor = clBlack;

 private:
  void Clear();
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};
