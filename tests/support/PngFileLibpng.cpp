// PNG files read and written through libpng.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "support/PngBytes.h"
#include "support/PngFile.h"

// Reads and writes PNG files through libpng's simplified interface, with packed bytes between
// libpng and the caller. ReadPngBytes serves whatever layout is asked for, and ReadPng builds
// pixels from its RGB form; WritePng goes the other way. In reading, the format must be set after
// the header is read and before the buffer is sized.
PngBytes ReadPngBytes(const std::string& path, std::uint32_t format) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw std::runtime_error(path + ": not a readable PNG file (" + png.message + ")");
  png.format = format;
  PngBytes read{static_cast<int>(png.width), static_cast<int>(png.height),
                std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  // Stride 0 means rows without padding. With no background given, transparency removed for an RGB
  // layout blends onto the buffer, which starts zeroed and so acts as black.
  if (!png_image_finish_read(&png, nullptr, read.bytes.data(), 0, nullptr)) {
    png_image_free(&png);
    throw std::runtime_error(path + ": the PNG file is damaged (" + png.message + ")");
  }
  return read;
}

Image ReadPng(const std::string& path) {
  const PngBytes rgb = ReadPngBytes(path, PNG_FORMAT_RGB);
  Image image{rgb.width, rgb.height, {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i + 2 < rgb.bytes.size(); i += 3)
    image.pixels.push_back(MakePixel(rgb.bytes[i], rgb.bytes[i + 1], rgb.bytes[i + 2]));
  return image;
}

bool WritePng(const std::string& path, const Image& image) {
  std::vector<png_byte> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const Pixel p : image.pixels) {
    // Alpha is dropped: 0xFFFFFF00 becomes the bytes FF, FF, 00.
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
