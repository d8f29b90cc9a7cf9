// Everything the generator produces, as bytes in memory, so the program and its tests share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct AssetFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Files of the assets folder, always in the same order: qor0.bmp ... qor10.bmp, then the
// sounds rudo00.wav ... rudo02.wav.
std::vector<AssetFile> BuildAssets();

// Text of ui/RudoIcon.inc.
std::string BuildIconInclude();

// The icon sizes installed into the desktop's hicolor icon theme, in pixels.
inline constexpr int kThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The window icon as PNG pictures for the icon theme, one per size of kThemeIconSizes in that
// order, each named by its path inside the theme's size folders:
// "16x16/studio.moonworks.Orvex.png" ... "256x256/studio.moonworks.Orvex.png". Every size is
// drawn afresh from the same art; the 48 x 48 one holds exactly the pixels of the fragment.
std::vector<AssetFile> BuildIconPngs();

}  // namespace assetgen
