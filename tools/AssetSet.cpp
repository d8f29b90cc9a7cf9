// Gathers every picture, sound and icon the generator draws into named files of bytes.
#include "tools/AssetSet.h"

#include "tools/Art.h"
#include "tools/BmpWriter.h"
#include "tools/IconInclude.h"
#include "tools/PngWriter.h"
#include "tools/Sounds.h"
#include "tools/WavWriter.h"

namespace assetgen {

// Each builder draws, encodes and returns its files by value; the builders share no state and
// write nothing to disk. The order of the calls below is the order of the returned list, and a
// picture's number goes straight into its file name.
std::vector<AssetFile> BuildAssets() {
  std::vector<AssetFile> files;
  auto picture = [&files](int number, const Image& image) {
    files.push_back({"qor" + std::to_string(number) + ".bmp", EncodeBmp(image)});
  };
  auto sound = [&files](const char* name, const std::vector<std::int16_t>& samples) {
    files.push_back({name, EncodeWav(samples, kSampleRate)});
  };

  picture(0, DrawShip(false));
  picture(1, DrawShip(true));
  for (int frame = 1; frame <= kExplosionFrames; ++frame) {
    // Frames count from 1, so frame 1 becomes qor2.bmp and frame 6 qor7.bmp. A seventh would take
    // the ground's name, qor8.bmp.
    picture(1 + frame, DrawExplosion(frame));
  }
  picture(8, DrawGround());
  picture(9, DrawPad());
  picture(10, DrawTitle());

  sound("rudo00.wav", MakeFanfare());
  sound("rudo01.wav", MakeChime());
  sound("rudo02.wav", MakeExplosion());
  return files;
}

// Relies on DrawIcon's default size, so changing kIconSize alters this text but not the list of
// PNG sizes.
std::string BuildIconInclude() {
  return FormatIconInclude(DrawIcon());
}

std::vector<AssetFile> BuildIconPngs() {
  std::vector<AssetFile> files;
  for (const int size : kThemeIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    files.push_back({folder + "/studio.moonworks.Orvex.png", EncodePng(DrawIcon(size))});
  }
  return files;
}

}  // namespace assetgen
