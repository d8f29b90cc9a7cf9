// Pictures on disk for the tests that read the screen back: screenshots (PNG, binary PPM) and bitmaps read
// into pixels, the drawing area cut out of them, and pictures written as PNG to look at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drawing/Color.h"
#include "platform/drawing/Framebuffer.h"

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row by row from the top, alpha always 0xFF

  Pixel At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Reads a PNG, a binary PPM (P6, 8 bits) or a Windows bitmap, chosen by the file's first bytes; throws
// std::runtime_error naming the file when it cannot be read or is none of them.
Image ReadImage(const std::string& path);
// The drawing area shown with its top-left corner at (x, y) of the image, each of its pixels as a square of
// scale x scale image pixels (the pixel at the square's top-left is taken); throws std::runtime_error when
// the area does not lie wholly inside the image.
Framebuffer AreaOf(const Image& image, int x = 0, int y = 0, int scale = 1);
// The image as one whole drawing area (it must be 500 x 550).
Framebuffer ReadArea(const std::string& path);
// Writes the picture as an 8-bit RGB PNG; false when it cannot.
bool WritePng(const std::string& path, const Framebuffer& picture);
bool WritePng(const std::string& path, const Image& image);

struct AreaPlace {
  int x = 0;
  int y = 0;
};
// Where the drawing area is shown at scale 1 in a picture of the screen, found by its frame lines: the first
// row that holds 500 yellow pixels in a row is the line at row 20, and the one 520 rows below it must be
// whole too. Nothing when the picture holds no such pair.
std::optional<AreaPlace> LocateArea(const Image& screen);
// The pixels that are not black in columns 0 .. w-1 and rows 0 .. h-1 of the picture, the drawing area at
// (x, y) left out.
int InkAround(const Image& screen, int x, int y, int w, int h);
