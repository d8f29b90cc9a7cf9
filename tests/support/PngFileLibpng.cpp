// PNG files read and written through libpng.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "support/PngFile.h"

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw std::runtime_error(path + ": not a readable PNG file (" + png.message + ")");
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    throw std::runtime_error(path + ": the PNG file is damaged (" + png.message + ")");
  }
  Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    image.pixels.push_back(MakePixel(rgb[i], rgb[i + 1], rgb[i + 2]));
  return image;
}

bool WritePng(const std::string& path, const Image& image) {
  std::vector<png_byte> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const Pixel p : image.pixels) {
    rgb.push_back(static_cast<png_byte>((p >> 16) & 0xFF));
    rgb.push_back(static_cast<png_byte>((p >> 8) & 0xFF));
    rgb.push_back(static_cast<png_byte>(p & 0xFF));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}
