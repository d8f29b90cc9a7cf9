// Reads screenshots and bitmaps into pixels and writes PNG files, through support/PngFile.h and the game's
// bitmap reader.
#include "support/PictureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/drawing/TBitmap.h"
#include "support/PngFile.h"

namespace {

// Turns picture files into rows of pixels, and finds, cuts out and writes the game's drawing area.
// ReadImage picks a decoder by the first bytes, and each decoder returns the same Image layout, so
// the later steps need not know the format. For a screenshot, LocateArea gives the corner that
// AreaOf then cuts from, while ReadArea takes a file that is the area and nothing else. Unusable
// files and misplaced areas end in std::runtime_error; a search without a match gives an empty
// optional.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A binary PPM as ImageMagick, the replay and the checker write it: "P6", width, height, 255, one blank, the
// pixels.
Image ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Image image;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // The sizes are checked before anything is allocated from them; at the limit of 16384 x 16384
  // the pixels take 805,306,368 bytes.
  if (!in || magic != "P6" || maxValue != 255 || image.width < 1 || image.height < 1 || image.width > 16384 ||
      image.height > 16384)
    throw std::runtime_error(path + ": not an 8-bit binary PPM file");
  // Reading 255 stops right behind its last digit, so exactly one blank is left to drop. Skipping
  // all white space would also swallow first pixel bytes such as 0x20 or 0x0A.
  in.get();
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<unsigned char> rgb(count * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())))
    throw std::runtime_error(path + ": the PPM file is cut short");
  image.pixels.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    image.pixels.push_back(MakePixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  return image;
}

Image ReadBmp(const std::string& path) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile(path);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  Image image{bitmap.Width(), bitmap.Height(), {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(bitmap.At(x, y) | 0xFF000000u);
  return image;
}

}  // namespace

Image ReadImage(const std::string& path) {
  char head[8] = {};
  {
    const File f(std::fopen(path.c_str(), "rb"));
    if (!f) throw std::runtime_error(path + ": cannot be opened (" + std::strerror(errno) + ")");
    // Two bytes are enough for the PPM and bitmap marks. The rest of `head` stays zero in a
    // shorter file, so the four-byte PNG comparison simply fails.
    if (std::fread(head, 1, sizeof head, f.get()) < 2)
      throw std::runtime_error(path + ": too short for a picture");
  }
  if (std::memcmp(head, "\x89PNG", 4) == 0) return ReadPng(path);
  if (head[0] == 'P' && head[1] == '6') return ReadPpm(path);
  if (head[0] == 'B' && head[1] == 'M') return ReadBmp(path);
  throw std::runtime_error(path + ": neither a PNG, a binary PPM nor a bitmap file");
}

Framebuffer AreaOf(const Image& image, int x, int y, int scale) {
  if (scale < 1 || x < 0 || y < 0 || x + Framebuffer::kWidth * scale > image.width ||
      y + Framebuffer::kHeight * scale > image.height)
    throw std::runtime_error("the drawing area at (" + std::to_string(x) + "," + std::to_string(y) +
                             ") at scale " + std::to_string(scale) + " does not lie inside the picture of " +
                             std::to_string(image.width) + " x " + std::to_string(image.height));
  Framebuffer area;
  for (int ay = 0; ay < Framebuffer::kHeight; ++ay)
    for (int ax = 0; ax < Framebuffer::kWidth; ++ax)
      area.Set(ax, ay, image.At(x + ax * scale, y + ay * scale));
  return area;
}

Framebuffer ReadArea(const std::string& path) {
  const Image image = ReadImage(path);
  if (image.width != Framebuffer::kWidth || image.height != Framebuffer::kHeight)
    throw std::runtime_error(path + ": a picture of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + ", not of the 500 x 550 drawing area");
  return AreaOf(image);
}

bool WritePng(const std::string& path, const Framebuffer& picture) {
  Image image{Framebuffer::kWidth, Framebuffer::kHeight, {}};
  image.pixels.assign(picture.Data(), picture.Data() + static_cast<std::size_t>(image.width) *
                                                           static_cast<std::size_t>(image.height));
  return WritePng(path, image);
}

std::optional<AreaPlace> LocateArea(const Image& screen) {
  const auto wholeLine = [&](int x, int y) {
    if (x < 0 || y < 0 || x + Framebuffer::kWidth > screen.width || y >= screen.height) return false;
    for (int i = 0; i < Framebuffer::kWidth; ++i)
      if (screen.At(x + i, y) != kYellowPixel) return false;
    return true;
  };
  // Starting at row 20 keeps the resulting top edge from going negative. Only the two lines are
  // tested here; AreaOf still checks that the whole area fits the picture.
  for (int y = 20; y + 520 < screen.height; ++y) {
    int run = 0;
    for (int x = 0; x < screen.width; ++x) {
      run = screen.At(x, y) == kYellowPixel ? run + 1 : 0;
      // Testing for equality tries a run once, at its leftmost 500 pixels, however much longer it
      // is. A line from column 200 in row 120 matches at x = 699; if row 640 is yellow from column
      // 200 too, the area is at (200, 100).
      if (run == Framebuffer::kWidth && wholeLine(x + 1 - run, y + 520))
        return AreaPlace{x + 1 - run, y - 20};
    }
  }
  return std::nullopt;
}

int InkAround(const Image& screen, int x, int y, int w, int h) {
  int n = 0;
  for (int sy = 0; sy < std::min(h, screen.height); ++sy)
    for (int sx = 0; sx < std::min(w, screen.width); ++sx) {
      const bool inArea = sx >= x && sx < x + Framebuffer::kWidth && sy >= y && sy < y + Framebuffer::kHeight;
      // The mask drops alpha, without which opaque black, 0xFF000000, would count as ink.
      n += !inArea && (screen.At(sx, sy) & 0xFFFFFFu) != 0;
    }
  return n;
}
