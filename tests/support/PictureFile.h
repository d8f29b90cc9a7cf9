// Pictures on disk for the tests that read the screen back: screenshots (PNG, binary PPM) and bitmaps read
// into pixels, the drawing area cut out of them, and pictures written as PNG to look at.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/Color.h"
#include "platform/drawing/Framebuffer.h"

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row by row from the top, alpha always 0xFF

  Pixel At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Reads a PNG, a binary PPM (P6, 8 bits) or a Windows bitmap, chosen by the file's first bytes; throws
// std::runtime_error naming the file when it cannot be read or is none of them.
Image ReadImage(const std::string& path);
// The drawing area shown with its top-left corner at (x, y) of the image, each of its pixels as a square of
// scale x scale image pixels (the pixel at the square's top-left is taken); throws std::runtime_error when the
// area does not lie wholly inside the image.
Framebuffer AreaOf(const Image& image, int x = 0, int y = 0, int scale = 1);
// The image as one whole drawing area (it must be 500 x 550).
Framebuffer ReadArea(const std::string& path);
// Writes the picture as an 8-bit RGB PNG; false when it cannot.
bool WritePng(const std::string& path, const Framebuffer& picture);
