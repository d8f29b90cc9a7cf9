// A PNG file's pixels read through libpng in the layout asked for (where the build has libpng only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngBytes {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // row by row from the top, in the layout asked for
};

// FORMAT is libpng's (PNG_FORMAT_RGB, PNG_FORMAT_RGBA, ...). Throws std::runtime_error naming the file when
// it cannot be read.
PngBytes ReadPngBytes(const std::string& path, std::uint32_t format);
