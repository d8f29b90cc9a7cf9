// The test window's services and the pixel helpers the tests share.
#include "support/GameFixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/base/Exceptions.h"
#include "platform/drawing/TextRenderer.h"
#include "support/Folders.h"

namespace fs = std::filesystem;

// Builds a game window whose clock, sound and random draws a test controls, and gives tests the
// checks that read its picture and state. The constructor keeps a plain pointer to the random
// source before the window takes ownership, so `random` is valid only while the window lives. The
// window's two callbacks hold this object's address, so it must stay where it was built.
// FormCreate runs last, once both callbacks are set.
Game::Game(const std::string& folder, std::deque<double> draws, std::unique_ptr<SoundDevice> device,
           std::unique_ptr<RandomSource> then) {
  auto scripted = std::make_unique<ScriptedRandom>();
  scripted->draws = std::move(draws);
  scripted->then = std::move(then);
  random = scripted.get();
  if (!device) device = std::make_unique<RecordingSound>(sound);
  window = std::make_unique<TForm1>(TextRenderer::Shared(), clock, std::move(device), std::move(scripted));
  window->ReportError = [this](const std::exception& e) { errors.emplace_back(e.what()); };
  window->EndProgram = [this] { ++endRequests; };
  // FormCreate's exceptions are caught inside the step, since InFolder goes back to the earlier
  // folder only after the step returns.
  InFolder(folder, [this] {
    try {
      window->FormCreate(window.get());
    } catch (const std::exception& e) {
      createErrors.emplace_back(e.what());
    }
  });
}

// Rectangle fills with the current brush, which is not set here and so must already be black. The
// pen is made black as well, or its colour would frame the picture.
void Game::ClearPicture() {
  TCanvas& canvas = window->Canvas;
  const TColor pen = canvas.Pen.Color;
  canvas.Pen.Color = clBlack;
  canvas.Rectangle(0, 0, Framebuffer::kWidth, Framebuffer::kHeight);
  canvas.Pen.Color = pen;
}

int CountPixels(const Framebuffer& fb, int x1, int y1, int x2, int y2, Pixel p) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += fb.At(x, y) == p;
  return n;
}

bool SameRegion(const Framebuffer& a, const Framebuffer& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

bool InRegion(const std::vector<PictureRect>& region, int x, int y) {
  return std::any_of(region.begin(), region.end(), [&](const PictureRect& r) { return r.Contains(x, y); });
}

// Parts of the bitmap beyond the picture's edges are skipped, so one lying wholly outside counts
// as shown.
bool ShowsBitmap(const Framebuffer& fb, int x, int y, const TBitmap& bitmap) {
  for (int by = 0; by < bitmap.Height(); ++by)
    for (int bx = 0; bx < bitmap.Width(); ++bx)
      if (Framebuffer::Contains(x + bx, y + by) && fb.At(x + bx, y + by) != bitmap.At(bx, by)) return false;
  return true;
}

// Draws the text on a new picture and compares its whole cell, background included, so stray ink
// between the letters also fails. Text of zero width never counts as shown.
bool ShowsText(const Framebuffer& fb, int x, int y, int points, const std::string& text) {
  Framebuffer alone;
  TCanvas canvas(alone, TextRenderer::Shared());
  canvas.Font.Size = points;
  canvas.Font.Color = clYellow;
  canvas.TextOut(x, y, text);
  const int w = canvas.TextWidth(text);
  const int h = canvas.TextHeight(text);
  for (int cy = y; cy < y + h; ++cy)
    for (int cx = x; cx < x + w; ++cx)
      if (fb.At(cx, cy) != alone.At(cx, cy)) return false;
  return w > 0;
}

bool AtRestingState(const TCanvas& canvas) {
  return canvas.Font.Size == 10 && canvas.Font.Color == clYellow && canvas.Pen.Color == clYellow &&
         canvas.Brush.Color == clBlack;
}

TempFolder::TempFolder() {
  path = MakeTemporaryFolder();
}

TempFolder::~TempFolder() {
  // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void TempFolder::CopyAssets(const std::set<std::string>& except) {
  for (const auto& entry : fs::directory_iterator(ORVEX_ASSETS_DIR)) {
    const std::string name = entry.path().filename().string();
    // copy_file throws when the name already exists here, so a second call cannot copy the same
    // file again.
    if (except.count(name) == 0) fs::copy_file(entry.path(), fs::path(path) / name);
  }
}

void PrintTo(const GameState& s, std::ostream* os) {
  *os << "{Outcome " << int{s.Outcome} << ", VertDir " << int{s.VertDir} << ", HorzDir " << int{s.HorzDir}
      << ", Level " << int{s.Level} << ", AwaitingStart " << s.AwaitingStart << ", Score " << s.Score
      << ", Ship (" << s.ShipX << ", " << s.ShipY << "), BlastTick " << s.BlastTick << ", GroundY "
      << s.GroundY << ", Pad (" << s.PadX << ", " << s.PadY << "), TickInterval " << s.TickInterval
      << ", VertSpeed " << s.VertSpeed << ", HorzSpeed " << s.HorzSpeed << ", StepSum " << s.StepSum
      << ", LandingSpeed " << s.LandingSpeed << ", ScratchText \"" << s.ScratchText << "\", SoundState \""
      << s.SoundState << "\"}";
}

GameState WithoutImages(GameState s) {
  // Works on its own copy, so the caller's state keeps its pointers.
  for (const auto& image : TForm1::kImageFiles) s.*image.variable = nullptr;
  return s;
}
