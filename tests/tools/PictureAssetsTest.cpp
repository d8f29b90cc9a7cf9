// The committed pictures: well-formed bitmaps of the sizes the game draws them at, and the
// drawing rules it relies on (black borders that wipe trails, an opaque pad over a transparent
// surround, a flame that is the only change between the ship and its thrust picture, ...).

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <string>
#include <vector>

#include "Art.h"
#include "AssetFiles.h"

namespace {

using assettest::Bitmap;
using assettest::Pixel;

Bitmap loadPicture(const std::string& name) {
  return assettest::parseBitmap(assettest::readBytes(assettest::committedAssetDir() / name));
}

std::string testName(const std::string& file) {
  std::string out;
  for (const char c : file) {
    out += (c == '.') ? '_' : c;
  }
  return out;
}

struct PictureCase {
  std::string file;
  int width;
  int height;
};

const std::vector<PictureCase> kPictures{
    {"qor0.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor1.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor2.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor3.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor4.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor5.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor6.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor7.bmp", assetgen::kShipWidth, assetgen::kShipHeight},
    {"qor8.bmp", 500, 22},
    {"qor9.bmp", 70, 12},
    {"qor10.bmp", 370, 125},
};

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.file << " " << c.width << "x" << c.height;
}

class PictureFile : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, HeadersDescribeAnUncompressedBottomUp24BitBitmap) {
  const PictureCase& c = GetParam();
  const Bitmap bmp = loadPicture(c.file);
  const auto stride = static_cast<std::uint32_t>((c.width * 3 + 3) / 4 * 4);
  const auto pixelBytes = stride * static_cast<std::uint32_t>(c.height);

  EXPECT_EQ(bmp.magic, "BM");
  EXPECT_EQ(bmp.fileSizeField, bmp.fileSize);
  EXPECT_EQ(bmp.reserved, 0U);
  EXPECT_EQ(bmp.pixelOffset, 54U);
  EXPECT_EQ(bmp.infoHeaderSize, 40U);
  EXPECT_EQ(bmp.width, c.width);
  EXPECT_EQ(bmp.height, c.height);  // positive: rows stored bottom-up
  EXPECT_EQ(bmp.planes, 1);
  EXPECT_EQ(bmp.bitsPerPixel, 24);
  EXPECT_EQ(bmp.compression, 0U);
  EXPECT_EQ(bmp.imageSizeField, pixelBytes);
  EXPECT_EQ(bmp.fileSize, 54U + pixelBytes);
  EXPECT_TRUE(bmp.rowPaddingIsZero);
}

INSTANTIATE_TEST_SUITE_P(Committed, PictureFile, ::testing::ValuesIn(kPictures),
                         [](const auto& param) { return testName(param.param.file); });

// The ship, its thrust picture and the explosion frames are drawn opaque at the ship's place;
// their black outer ring wipes what the previous position left behind.
class ShipSizedPicture : public ::testing::TestWithParam<std::string> {};

TEST_P(ShipSizedPicture, OutermostRingIsPureBlackAndTheInsideIsDrawn) {
  const Bitmap bmp = loadPicture(GetParam());
  ASSERT_EQ(bmp.width, assetgen::kShipWidth);
  ASSERT_EQ(bmp.height, assetgen::kShipHeight);
  int drawn = 0;
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      const bool border = x == 0 || y == 0 || x == bmp.width - 1 || y == bmp.height - 1;
      if (border) {
        EXPECT_TRUE(bmp.at(x, y).isBlack()) << "border pixel " << x << "," << y;
      } else if (!bmp.at(x, y).isBlack()) {
        ++drawn;
      }
    }
  }
  EXPECT_GT(drawn, 60) << "hardly anything drawn inside the border";
}

INSTANTIATE_TEST_SUITE_P(Committed, ShipSizedPicture,
                         ::testing::Values("qor0.bmp", "qor1.bmp", "qor2.bmp", "qor3.bmp", "qor4.bmp",
                                           "qor5.bmp", "qor6.bmp", "qor7.bmp"),
                         [](const auto& param) { return testName(param.param); });

bool inFlameBox(int x, int y) {
  const assetgen::PixelBox& box = assetgen::kFlameBox;
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

TEST(ShipPictures, ThrustAddsAWarmFlameUnderTheEngineAndChangesNothingElse) {
  const Bitmap ship = loadPicture("qor0.bmp");
  const Bitmap thrust = loadPicture("qor1.bmp");
  ASSERT_EQ(ship.pixels.size(), thrust.pixels.size());
  int flamePixels = 0;
  for (int y = 0; y < ship.height; ++y) {
    for (int x = 0; x < ship.width; ++x) {
      const Pixel a = ship.at(x, y);
      const Pixel b = thrust.at(x, y);
      if (a == b) {
        continue;
      }
      EXPECT_TRUE(inFlameBox(x, y)) << "thrust picture differs outside the flame at " << x << "," << y;
      EXPECT_GE(b.r, b.b) << "flame pixel is not warm at " << x << "," << y;
      if (b.brightness() > 300) {
        ++flamePixels;
      }
    }
  }
  EXPECT_GE(flamePixels, 25) << "the flame is too small or too dim to see";
}

TEST(ShipPictures, FeetStandOnTheLowestDrawnRowAtBothSides) {
  for (const char* name : {"qor0.bmp", "qor1.bmp"}) {
    const Bitmap ship = loadPicture(name);
    const int row = ship.height - 2;
    int left = 0;
    int right = 0;
    for (int x = 0; x < ship.width; ++x) {
      if (!ship.at(x, row).isBlack()) {
        left += x < ship.width / 4 ? 1 : 0;
        right += x >= ship.width * 3 / 4 ? 1 : 0;
      }
    }
    EXPECT_GE(left, 3) << name;
    EXPECT_GE(right, 3) << name;
  }
}

double meanBrightness(const Bitmap& bmp) {
  double sum = 0.0;
  for (const Pixel& p : bmp.pixels) {
    sum += p.brightness();
  }
  return sum / static_cast<double>(bmp.pixels.size());
}

std::vector<Bitmap> explosionFrames() {
  std::vector<Bitmap> frames;
  for (int f = 1; f <= assetgen::kExplosionFrames; ++f) {
    frames.push_back(loadPicture("qor" + std::to_string(f + 1) + ".bmp"));
  }
  return frames;
}

TEST(ExplosionPictures, FlashIsTheBrightestFrameAndWhiteHotAtTheShipsCentre) {
  const std::vector<Bitmap> frames = explosionFrames();
  const double flash = meanBrightness(frames.front());
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GT(flash, meanBrightness(frames[i])) << "frame " << i + 1;
  }
  EXPECT_GE(frames.front().at(assetgen::kShipWidth / 2, assetgen::kShipHeight / 2).brightness(), 700);
}

TEST(ExplosionPictures, EveryFrameDiffersFromTheOneBefore) {
  const std::vector<Bitmap> frames = explosionFrames();
  EXPECT_NE(frames.front().pixels, loadPicture("qor0.bmp").pixels);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_NE(frames[i].pixels, frames[i - 1].pixels) << "frame " << i + 1;
  }
}

TEST(ExplosionPictures, WreckIsADarkHeapOnTheGroundWithAFewGlowingBits) {
  const std::vector<Bitmap> frames = explosionFrames();
  const Bitmap& wreck = frames.back();
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_LT(meanBrightness(wreck), meanBrightness(frames[i])) << "frame " << i + 1;
  }
  // Heap on the ground: the lowest drawn row is covered over the middle of the sprite.
  int ground = 0;
  for (int x = assetgen::kShipWidth / 4; x < assetgen::kShipWidth * 3 / 4; ++x) {
    ground += wreck.at(x, assetgen::kShipHeight - 2).isBlack() ? 0 : 1;
  }
  EXPECT_GE(ground, assetgen::kShipWidth / 2 - 2);
  // Nothing but faint smoke in the upper third.
  for (int y = 0; y < assetgen::kShipHeight / 3; ++y) {
    for (int x = 0; x < assetgen::kShipWidth; ++x) {
      EXPECT_LT(wreck.at(x, y).brightness(), 192) << x << "," << y;
    }
  }
  int glowing = 0;
  for (const Pixel& p : wreck.pixels) {
    glowing += (p.r > 150 && p.r > p.b + 80) ? 1 : 0;
  }
  EXPECT_GE(glowing, 2);
  EXPECT_LE(glowing, static_cast<int>(wreck.pixels.size()) / 20);
}

TEST(PadPicture, DeckIsSolidAndNothingOfThePadIsPureBlack) {
  const Bitmap pad = loadPicture("qor9.bmp");
  // Pure black is transparent when the pad is drawn, so the whole deck must avoid it.
  for (int y = 0; y < assetgen::kPadDeckRows; ++y) {
    for (int x = 0; x < pad.width; ++x) {
      EXPECT_FALSE(pad.at(x, y).isBlack()) << "hole in the deck at " << x << "," << y;
    }
  }
  int transparent = 0;
  for (int y = assetgen::kPadDeckRows; y < pad.height; ++y) {
    for (int x = 0; x < pad.width; ++x) {
      transparent += pad.at(x, y).isBlack() ? 1 : 0;
    }
  }
  const int below = pad.width * (pad.height - assetgen::kPadDeckRows);
  EXPECT_GT(transparent, below / 3) << "the struts should leave the ground visible between them";
  EXPECT_LT(transparent, below) << "no struts under the deck";
}

TEST(PadPicture, StrutsHangFromTheDeckAndReachTheBottomRow) {
  const Bitmap pad = loadPicture("qor9.bmp");
  // Flood the non-black pixels from the deck, corner to corner as thin diagonals touch:
  // every pad pixel must be reached, or a piece would float free of the pad.
  std::vector<bool> reached(pad.pixels.size(), false);
  std::queue<std::pair<int, int>> open;
  for (int x = 0; x < pad.width; ++x) {
    open.emplace(x, 0);
  }
  auto index = [&pad](int x, int y) { return static_cast<std::size_t>(y * pad.width + x); };
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop();
    if (x < 0 || y < 0 || x >= pad.width || y >= pad.height || reached[index(x, y)] ||
        pad.at(x, y).isBlack()) {
      continue;
    }
    reached[index(x, y)] = true;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        open.emplace(x + dx, y + dy);
      }
    }
  }
  int feet = 0;
  for (int y = 0; y < pad.height; ++y) {
    for (int x = 0; x < pad.width; ++x) {
      if (!pad.at(x, y).isBlack()) {
        EXPECT_TRUE(reached[index(x, y)]) << "loose pad pixel at " << x << "," << y;
        feet += y == pad.height - 1 ? 1 : 0;
      }
    }
  }
  EXPECT_GE(feet, 6) << "the pad does not stand on the bottom row";
}

TEST(GroundPicture, RaggedHorizonWithSolidGroundBelowIt) {
  const Bitmap ground = loadPicture("qor8.bmp");
  int highest = ground.height;
  int lowest = 0;
  for (int x = 0; x < ground.width; ++x) {
    int top = 0;
    while (top < ground.height && ground.at(x, top).isBlack()) {
      ++top;
    }
    ASSERT_LT(top, ground.height / 2) << "column " << x << " has no ground near the top";
    for (int y = top; y < ground.height; ++y) {
      EXPECT_FALSE(ground.at(x, y).isBlack()) << "hole in the ground at " << x << "," << y;
    }
    highest = std::min(highest, top);
    lowest = std::max(lowest, top);
  }
  EXPECT_GE(lowest - highest, 4) << "the horizon is too flat";
}

TEST(GroundPicture, RockIsGreyOrBrownNotColoured) {
  const Bitmap ground = loadPicture("qor8.bmp");
  for (const Pixel& p : ground.pixels) {
    // Grey to brown: red at least about as strong as blue, and only weakly saturated.
    const int high = std::max({p.r, p.g, p.b});
    const int low = std::min({p.r, p.g, p.b});
    EXPECT_GE(p.r + 8, p.b);
    EXPECT_LE(high - low, high * 45 / 100 + 2) << int{p.r} << "," << int{p.g} << "," << int{p.b};
  }
}

TEST(TitlePicture, YellowLetteringOnABlackSky) {
  const Bitmap title = loadPicture("qor10.bmp");
  int yellow = 0;
  for (const Pixel& p : title.pixels) {
    yellow += (p.r > 200 && p.g > 150 && p.b < 120) ? 1 : 0;
  }
  EXPECT_GT(yellow, static_cast<int>(title.pixels.size()) / 12) << "too little yellow lettering";
  // The sky along the top edge and down the left edge is black but for a few stars.
  int black = 0;
  int edge = 0;
  for (int x = 0; x < title.width; ++x, ++edge) {
    black += title.at(x, 0).isBlack() ? 1 : 0;
  }
  for (int y = 0; y < title.height; ++y, ++edge) {
    black += title.at(0, y).isBlack() ? 1 : 0;
  }
  EXPECT_GT(black, edge * 9 / 10);
}

}  // namespace
