// The game's sound effects, synthesised in code.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 22050;
// Loudest sample of every effect: -3 dBFS.
inline constexpr double kPeakDbfs = -3.0;

// Short rising brass fanfare for the best rank.
std::vector<std::int16_t> makeFanfare();
// Bright three-note chime for a good landing.
std::vector<std::int16_t> makeChime();
// Blast and falling rumble when the ship is lost.
std::vector<std::int16_t> makeExplosion();

}  // namespace assetgen
