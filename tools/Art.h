// The pictures of the game, drawn in code.
#pragma once

#include "tools/Raster.h"

namespace assetgen {

// Sprite size shared by the ship, its thrust picture and the explosion frames.
inline constexpr int kShipWidth = 50;
inline constexpr int kShipHeight = 26;

// Pixels (inclusive bounds) where the thrust picture may differ from the resting ship:
// the engine bell's mouth and the exhaust below it.
struct PixelBox {
  int left;
  int top;
  int right;
  int bottom;
};
inline constexpr PixelBox kFlameBox{17, 17, 32, 24};

inline constexpr int kExplosionFrames = 6;
// Every explosion frame is pure black this many pixels in from each edge: it fades out inside.
inline constexpr int kExplosionBlackMargin = 3;

inline constexpr int kGroundWidth = 500;
inline constexpr int kGroundHeight = 22;
// Where the ground strip is drawn, and the lowest row for the ship's top edge, which a vertical pass may
// leave one row below it (the ship is drawn there before the next step puts it back).
inline constexpr int kGroundTop = 518;
inline constexpr int kShipLowestTop = 501;
// The ground strip's top rows are black sky: every row that a ship drawn at its lowest reaches (its black
// bottom row included), so that a ship lost on the ground never cuts a notch in the horizon.
inline constexpr int kGroundSkyRows = 9;

inline constexpr int kPadWidth = 70;
inline constexpr int kPadHeight = 12;
// The deck the ship lands on: the pad's top rows, solid over its whole width.
inline constexpr int kPadDeckRows = 4;

inline constexpr int kTitleWidth = 370;
inline constexpr int kTitleHeight = 125;

inline constexpr int kIconSize = 48;

Image DrawShip(bool thrusting);
// frame runs from 1 (the flash) to kExplosionFrames (the last wisp of smoke).
Image DrawExplosion(int frame);
Image DrawGround();
Image DrawPad();
Image DrawTitle();
// The window icon, size x size pixels; the same art at every size, kIconSize by default.
ArgbImage DrawIcon(int size = kIconSize);

}  // namespace assetgen
