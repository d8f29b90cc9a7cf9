// PNG files where the build has no libpng (the Windows build's tests: Debian has none for MinGW): refused
// with a word that says so; the unit tests and the recorded games read only bitmaps and PPM files.
#include <stdexcept>

#include "support/PngFile.h"

Image ReadPng(const std::string& path) {
  throw std::runtime_error(path + ": a PNG file, which this build of the tests cannot read (no libpng)");
}

bool WritePng(const std::string&, const Image&) {
  return false;
}
