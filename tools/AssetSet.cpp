#include "AssetSet.h"

#include "Art.h"
#include "BmpWriter.h"
#include "IconInclude.h"
#include "PngWriter.h"
#include "Sounds.h"
#include "WavWriter.h"

namespace assetgen {

std::vector<AssetFile> buildAssets() {
  std::vector<AssetFile> files;
  auto picture = [&files](int number, const Image& image) {
    files.push_back({"qor" + std::to_string(number) + ".bmp", encodeBmp(image)});
  };
  auto sound = [&files](const char* name, const std::vector<std::int16_t>& samples) {
    files.push_back({name, encodeWav(samples, kSampleRate)});
  };

  picture(0, drawShip(false));
  picture(1, drawShip(true));
  for (int frame = 1; frame <= kExplosionFrames; ++frame) {
    picture(1 + frame, drawExplosion(frame));
  }
  picture(8, drawGround());
  picture(9, drawPad());
  picture(10, drawTitle());

  sound("rudo00.wav", makeFanfare());
  sound("rudo01.wav", makeChime());
  sound("rudo02.wav", makeExplosion());
  return files;
}

std::string buildIconInclude() {
  return formatIconInclude(drawIcon());
}

std::vector<AssetFile> buildIconPngs() {
  std::vector<AssetFile> files;
  for (const int size : kThemeIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    files.push_back({folder + "/studio.moonworks.Orvex.png", encodePng(drawIcon(size))});
  }
  return files;
}

}  // namespace assetgen
