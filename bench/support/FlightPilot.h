// The pilot of a measured flight and the figures of its lateness, shared by the desktop's loop benchmark
// (bench/loop_bench.cpp) and the browser's timing page (web/timing/LoopTiming.cpp), so that both fly alike
// and compute their figures alike. Header only, on the game's state alone: the web build compiles it with
// em++ -I<root>.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "game/GameState.h"

// Before the first tick: a slow drift to the left.
inline void StartDrift(GameState& s) {
  s.HorzDir = 3;
  s.HorzSpeed = 0.5;
}

// Before every tick: back to the top before the ground, and turned at either side, so the flight never ends.
inline void KeepFlying(GameState& s) {
  if (s.ShipY > 300) {
    s.ShipY = 30;
    s.VertSpeed = 0;
    s.VertDir = 1;
  }
  if (s.ShipX <= 10) s.HorzDir = 1;
  if (s.ShipX >= 430) s.HorzDir = 3;
}

// The q-quantile (q from 0 to 1) by the nearest-rank method: the smallest value that at least q of all the
// values do not exceed; q = 1 gives the largest, 0.5 of an even count the lower middle one. Nearest rank
// rather than an interpolation, so that every figure is a lateness some tick really had, and the textbook
// formula, so that the desktop's and the browser's figures mean the same.
inline double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The small margin keeps q x count from rounding up past a whole rank (0.99 x 300 is 297, not
  // 297.00000001).
  const double rank = std::ceil(q * static_cast<double>(values.size()) - 1e-9);
  const std::size_t index = rank <= 1 ? 0 : std::min(values.size(), static_cast<std::size_t>(rank)) - 1;
  return values[index];
}
