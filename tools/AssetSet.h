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
std::vector<AssetFile> buildAssets();

// Text of ui/RudoIcon.inc.
std::string buildIconInclude();

}  // namespace assetgen
