// PNG files for support/PictureFile.h: where the build has libpng, read and written through it.
#pragma once

#include <string>

#include "support/PictureFile.h"

// Throws std::runtime_error naming the file when it cannot be read.
Image ReadPng(const std::string& path);
