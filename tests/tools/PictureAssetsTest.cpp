// The committed pictures: well-formed bitmaps of the sizes the game draws them at, and the
// drawing rules it relies on (black borders that wipe trails, explosions that fade out inside
// their frame, a ground whose top rows are sky, a hovering pad over a transparent surround, a
// flame that is the only change between the ship and its thrust picture, ...).

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <string>
#include <vector>

#include "tests/tools/AssetFiles.h"
#include "tools/Art.h"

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

int brightest(const Bitmap& bmp) {
  int best = 0;
  for (const Pixel& p : bmp.pixels) {
    best = std::max(best, p.brightness());
  }
  return best;
}

int litPixels(const Bitmap& bmp, int threshold) {
  int lit = 0;
  for (const Pixel& p : bmp.pixels) {
    lit += p.brightness() > threshold ? 1 : 0;
  }
  return lit;
}

// How far in from the nearest edge a pixel lies: 0 on the outermost ring.
int depthInFrame(int x, int y) {
  return std::min({x, y, assetgen::kShipWidth - 1 - x, assetgen::kShipHeight - 1 - y});
}

// Each frame is drawn opaque over the ship: its black margin erases the ship, and the fire must
// fade out before it, or the frame shows as a box.
class ExplosionFrame : public ::testing::TestWithParam<int> {};

TEST_P(ExplosionFrame, FadesToPureBlackWellInsideItsEdges) {
  const Bitmap frame = loadPicture("qor" + std::to_string(GetParam() + 1) + ".bmp");
  const int margin = assetgen::kExplosionBlackMargin;
  int nearEdge = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const int depth = depthInFrame(x, y);
      if (depth < margin) {
        EXPECT_TRUE(frame.at(x, y).isBlack()) << "margin pixel " << x << "," << y;
      } else if (depth < margin + 2) {
        nearEdge = std::max(nearEdge, frame.at(x, y).brightness());
      }
    }
  }
  // Just inside the margin the frame is already nearly dark: no hard edge.
  EXPECT_LE(nearEdge, 90) << "the frame is still bright next to its black margin";
}

INSTANTIATE_TEST_SUITE_P(Committed, ExplosionFrame, ::testing::Range(1, assetgen::kExplosionFrames + 1),
                         [](const auto& param) { return "frame" + std::to_string(param.param); });

TEST(ExplosionPictures, FlashIsWhiteHotAtTheShipsCentreAndTheHottestOfAll) {
  const std::vector<Bitmap> frames = explosionFrames();
  EXPECT_GE(frames.front().at(assetgen::kShipWidth / 2, assetgen::kShipHeight / 2).brightness(), 700);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GT(litPixels(frames.front(), 720), litPixels(frames[i], 720)) << "frame " << i + 1;
    EXPECT_GE(brightest(frames.front()), brightest(frames[i])) << "frame " << i + 1;
  }
}

TEST(ExplosionPictures, TheBlastGrowsOverTheFirstFramesAndThenDiesAway) {
  const std::vector<Bitmap> frames = explosionFrames();
  // The burning area spreads from the flash to the full fireball of the third frame.
  EXPECT_LT(litPixels(frames[0], 150), litPixels(frames[1], 150));
  EXPECT_LT(litPixels(frames[1], 150), litPixels(frames[2], 150));
  // From there on, every frame gives off less light than the one before.
  for (std::size_t i = 3; i < frames.size(); ++i) {
    EXPECT_LT(meanBrightness(frames[i]), meanBrightness(frames[i - 1])) << "frame " << i + 1;
  }
}

TEST(ExplosionPictures, EveryFrameDiffersFromTheOneBefore) {
  const std::vector<Bitmap> frames = explosionFrames();
  EXPECT_NE(frames.front().pixels, loadPicture("qor0.bmp").pixels);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_NE(frames[i].pixels, frames[i - 1].pixels) << "frame " << i + 1;
  }
}

// The last frame also stays behind when the next game starts, on the ground or in mid-air where a
// pad was: a faint grey wisp of smoke, with no wreck or glowing heap that would need ground.
TEST(ExplosionPictures, LastFrameIsAFaintGreyWispOfSmoke) {
  const Bitmap wisp = explosionFrames().back();
  int drawn = 0;
  int top = wisp.height;
  int bottom = 0;
  for (int y = 0; y < wisp.height; ++y) {
    for (int x = 0; x < wisp.width; ++x) {
      const Pixel p = wisp.at(x, y);
      if (p.isBlack()) {
        continue;
      }
      ++drawn;
      // A new game draws the ground strip over the frame's lowest rows when the ship was lost on
      // the ground: the wisp keeps above them.
      EXPECT_LT(y, assetgen::kGroundTop - 500) << "hidden by the ground at " << x << "," << y;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      EXPECT_LE(p.brightness(), 330) << "too bright for a wisp of smoke at " << x << "," << y;
      const int high = std::max({p.r, p.g, p.b});
      EXPECT_LE(high - std::min({p.r, p.g, p.b}), high / 4 + 2)
          << "not grey at " << x << "," << y << ": " << int{p.r} << "," << int{p.g} << "," << int{p.b};
    }
  }
  EXPECT_GE(litPixels(wisp, 120), 15) << "too faint to be seen";
  EXPECT_LE(drawn, static_cast<int>(wisp.pixels.size()) / 2) << "more a cloud than a wisp";
  EXPECT_GE(bottom - top, assetgen::kShipHeight / 2) << "the wisp does not rise";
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
  EXPECT_GT(transparent, below / 3) << "the space around the pad's underside should show through";
  EXPECT_LT(transparent, below) << "nothing under the deck";
}

// The pad hovers high above the ground: a platform whose body tapers below its deck, all of one
// piece, with no legs or feet spreading out towards the ground.
TEST(PadPicture, HoversWithABodyThatTapersBelowItsDeck) {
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
  // Below the deck each row is drawn only within the columns the row above spans.
  int aboveLeft = 0;
  int aboveRight = pad.width - 1;
  for (int y = 0; y < pad.height; ++y) {
    int left = pad.width;
    int right = -1;
    for (int x = 0; x < pad.width; ++x) {
      if (!pad.at(x, y).isBlack()) {
        EXPECT_TRUE(reached[index(x, y)]) << "loose pad pixel at " << x << "," << y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (right < 0) {
      break;
    }
    if (y >= assetgen::kPadDeckRows) {
      EXPECT_GE(left, aboveLeft) << "row " << y << " reaches out beyond the row above";
      EXPECT_LE(right, aboveRight) << "row " << y << " reaches out beyond the row above";
    }
    aboveLeft = left;
    aboveRight = right;
  }
  int bottomRow = 0;
  for (int x = 0; x < pad.width; ++x) {
    bottomRow += pad.at(x, pad.height - 1).isBlack() ? 0 : 1;
  }
  EXPECT_LE(bottomRow, pad.width / 10) << "something stands on the pad's bottom row";
}

TEST(PadPicture, CarriesBrightLights) {
  const Bitmap pad = loadPicture("qor9.bmp");
  int green = 0;
  int amber = 0;
  for (const Pixel& p : pad.pixels) {
    green += (p.g > 200 && p.r < 150 && p.b < 150) ? 1 : 0;
    amber += (p.r > 200 && p.g > 100 && p.g < 200 && p.b < 80) ? 1 : 0;
  }
  EXPECT_GE(green, 4) << "no landing lights at the deck's ends";
  EXPECT_GE(amber, 3) << "no beacons under the deck";
}

// The top rows are what a ship near the ground covers with its black margin (drawn as low as row 501,
// 26 rows high, over the strip at row 518): they must be sky, or every crash cuts a notch.
TEST(GroundPicture, TopRowsAreSkyAndARaggedHorizonWithSolidGroundLiesBelowThem) {
  const Bitmap ground = loadPicture("qor8.bmp");
  const int sky = assetgen::kGroundSkyRows;
  ASSERT_EQ(sky, 501 + assetgen::kShipHeight - 518);
  int highest = ground.height;
  int lowest = 0;
  for (int x = 0; x < ground.width; ++x) {
    int top = 0;
    while (top < ground.height && ground.at(x, top).isBlack()) {
      ++top;
    }
    ASSERT_GE(top, sky) << "column " << x << " has ground in the sky rows";
    ASSERT_LT(top, sky + 6) << "column " << x << " has no ground just below the sky rows";
    for (int y = top; y < ground.height; ++y) {
      EXPECT_FALSE(ground.at(x, y).isBlack()) << "hole in the ground at " << x << "," << y;
    }
    highest = std::min(highest, top);
    lowest = std::max(lowest, top);
  }
  EXPECT_EQ(highest, sky) << "the surface does not reach up to the row right under a wreck";
  EXPECT_GE(lowest - highest, 2) << "the horizon is too flat";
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

// The planet shows as a crescent whose horns fade out inside the picture: no straight edge of
// it along the bottom or the right side, where the picture ends on the black field.
TEST(TitlePicture, PlanetIsACrescentThatFadesOutBeforeThePicturesEdges) {
  const Bitmap title = loadPicture("qor10.bmp");
  auto bluish = [](const Pixel& p) { return p.b > 60 && p.b > p.r + 30; };
  int limb = 0;
  for (int y = title.height * 2 / 3; y < title.height; ++y) {
    for (int x = 0; x < title.width; ++x) {
      limb += bluish(title.at(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GE(limb, 150) << "no planet in the lower part of the picture";
  int edge = 0;
  for (int x = 0; x < title.width; ++x) {
    for (int y = title.height - 2; y < title.height; ++y) {
      edge += bluish(title.at(x, y)) ? 1 : 0;
    }
  }
  for (int y = 0; y < title.height; ++y) {
    for (int x = title.width - 2; x < title.width; ++x) {
      edge += bluish(title.at(x, y)) ? 1 : 0;
    }
  }
  EXPECT_LE(edge, 6) << "the planet runs into the picture's bottom or right edge";
}

}  // namespace
