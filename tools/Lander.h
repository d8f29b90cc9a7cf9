// The lander's shape and shading, in sprite units: the 50 x 26 ship picture's pixel grid,
// x to the right and y downwards, so one unit is one pixel of the ship sprite.
#pragma once

#include <optional>

#include "tools/Raster.h"

namespace assetgen {

inline constexpr double kLanderCentreX = 25.0;
inline constexpr double kLanderCentreY = 13.0;

// Colour of the lander at a point, or nothing where the point is empty space.
std::optional<Colour> LanderColourAt(double x, double y, bool thrusting);

}  // namespace assetgen
