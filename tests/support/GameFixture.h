// A game window on an off-screen picture, with a clock, sound system and random draws the test controls.
#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/drawing/Color.h"
#include "platform/drawing/Framebuffer.h"
#include "platform/sound/TMediaPlayer.h"
#include "support/Fakes.h"
#include "support/ScreenMap.h"
#include "ui/Qorpas.h"

class TextRenderer;

// A TForm1 built as the program builds it, with every outside service replaced.
struct Game {
  // Creates the form and runs FormCreate in `folder` (the game's assets unless given).
  // With `device` given, the game plays through it instead of the recording one; with `then`, the draws
  // after the queued ones come from it (a seeded generator plays the pads the program plays with that seed).
  explicit Game(const std::string& folder = ORVEX_ASSETS_DIR, std::deque<double> draws = {0.5, 0.5},
                std::unique_ptr<SoundDevice> device = nullptr, std::unique_ptr<RandomSource> then = nullptr);

  TForm1& form() { return *window; }
  GameState& state() { return window->State; }
  const Framebuffer& picture() const { return window->Picture(); }
  void Key(std::uint16_t key, TShiftState shift = 0) { window->FormKeyDown(window.get(), key, shift); }
  void Click(int x, int y, TMouseButton button = TMouseButton::mbLeft) {
    window->FormMouseDown(window.get(), button, 0, x, y);
  }
  void Tick() { window->Timer1Timer(&window->Timer1); }
  void Paint() { window->Repaint(); }
  // Paints the whole area black without a repaint, so that a test sees only what a handler draws next.
  void ClearPicture();

  FakeClock clock;
  std::shared_ptr<SoundLog> sound = std::make_shared<SoundLog>();
  ScriptedRandom* random = nullptr;
  std::vector<std::string> errors;        // messages of the errors the game reported and carried on after
  std::vector<std::string> createErrors;  // what left FormCreate
  int endRequests = 0;
  std::unique_ptr<TForm1> window;
};

// Counts the pixels of one value inside columns x1 .. x2-1 and rows y1 .. y2-1.
int CountPixels(const Framebuffer& fb, int x1, int y1, int x2, int y2, Pixel p);
// The same over a region of the screen map.
inline int CountPixels(const Framebuffer& fb, const ScreenRegion& r, Pixel p) {
  return CountPixels(fb, r.x, r.y, r.x + r.w, r.y + r.h, p);
}
// True when the two pictures agree on every pixel inside columns x1 .. x2-1 and rows y1 .. y2-1.
bool SameRegion(const Framebuffer& a, const Framebuffer& b, int x1, int y1, int x2, int y2);
// True when (x, y) lies in one of the rectangles of a region (a repaint's or a clip's parts).
bool InRegion(const std::vector<PictureRect>& region, int x, int y);
// True when the picture shows the bitmap, every pixel copied, with its top-left corner at (x, y).
bool ShowsBitmap(const Framebuffer& fb, int x, int y, const TBitmap& bitmap);
// The same at the top-left corner of a region of the screen map.
inline bool ShowsBitmap(const Framebuffer& fb, const ScreenRegion& r, const TBitmap& bitmap) {
  return ShowsBitmap(fb, r.x, r.y, bitmap);
}
// True when no pixel inside columns x1 .. x2-1 and rows y1 .. y2-1 has the value.
inline bool NonePixels(const Framebuffer& fb, int x1, int y1, int x2, int y2, Pixel p) {
  return CountPixels(fb, x1, y1, x2, y2, p) == 0;
}
// True when the picture shows the text at (x, y) in the size, cell for cell as the canvas draws it alone.
bool ShowsText(const Framebuffer& fb, int x, int y, int points, const std::string& text);
// The canvas settings every handler leaves behind: 10 point yellow font, yellow pen, black brush.
bool AtRestingState(const TCanvas& canvas);
// A fresh folder below the system's temporary folder, removed with the object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::string path;
  // Copies the game's pictures and sounds here, leaving out the named files.
  void CopyAssets(const std::set<std::string>& except = {});
};

// The state with its picture references cleared, to compare the values of two games.
GameState WithoutImages(GameState s);
// Prints the state's values by name when a comparison fails.
void PrintTo(const GameState& s, std::ostream* os);
