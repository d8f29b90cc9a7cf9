// Turns the window icon into the C++ fragment the game compiles in (ui/RudoIcon.inc).
#pragma once

#include <string>

#include "tools/Raster.h"

namespace assetgen {

// The fragment declares kRudoIconSize and kRudoIconPixels (0xAARRGGBB, rows from the top);
// it expects <cstdint> to be included before it. The icon must be square.
std::string FormatIconInclude(const ArgbImage& icon);

}  // namespace assetgen
