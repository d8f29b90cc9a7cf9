// The game's sound effects, synthesised in code.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 22050;
// Loudest sample of every effect: -3 dBFS.
inline constexpr double kPeakDbfs = -3.0;

// Short rising brass fanfare for the best rank.
std::vector<std::int16_t> MakeFanfare();
// Bright three-note chime for a good landing.
std::vector<std::int16_t> MakeChime();
// Blast and falling rumble when the ship is lost.
std::vector<std::int16_t> MakeExplosion();

}  // namespace assetgen
