// The real message loop on SDL's dummy video driver, whose window framebuffer is memory the test can read:
// the window copies only what changed since its last present, and the screen must still always end up
// showing exactly the form's picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "platform/TApplication.h"
#include "platform/TForm.h"
#include "platform/TTimer.h"
#include "platform/TextRenderer.h"

namespace {

constexpr const char* kCaption = "Screen test";

// A form whose timer runs one step of the test per tick, each only once the window shows all the steps
// before drew. A step returns false to end the loop.
class StepForm : public TForm {
 public:
  StepForm() : TForm(TextRenderer::Shared()), timer_(Application.LoopClock()) {
    Caption = kCaption;
    AddTimer(timer_);
    timer_.SetInterval(1);
    timer_.OnTimer = [this](TObject*) {
      // Not on screen yet, or ended (overdue ticks of the same pass still come).
      if (!Picture().Unshown().Empty() || ended_) return;
      ended_ = !step(*this);
      if (ended_) Application.Terminate();
    };
  }
  std::function<bool(StepForm&)> step;

 private:
  TTimer timer_;
  bool ended_ = false;
};

// The window's framebuffer, as the dummy driver keeps it.
SDL_Surface* Screen() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id);
        window && std::strcmp(SDL_GetWindowTitle(window), kCaption) == 0)
      return SDL_GetWindowSurface(window);
  return nullptr;
}

Pixel ScreenAt(const SDL_Surface* screen, int x, int y) {
  const auto* row =
      static_cast<const std::uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  Uint8 r = 0;
  Uint8 g = 0;
  Uint8 b = 0;
  SDL_GetRGB(value, screen->format, &r, &g, &b);
  return MakePixel(r, g, b);
}

void SetScreen(SDL_Surface* screen, int x, int y, Pixel p) {
  auto* row = static_cast<std::uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
  const Uint32 value = SDL_MapRGB(screen->format, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                  static_cast<Uint8>(p));
  std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &value, 4);
}

// How many pixels of the screen differ from the picture; the first one in `where`.
int Differences(const Framebuffer& picture, std::string& where) {
  const SDL_Surface* screen = Screen();
  if (!screen || screen->w < Framebuffer::kWidth || screen->h < Framebuffer::kHeight) {
    where = "no framebuffer of the window's size";
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      if (ScreenAt(screen, x, y) != picture.At(x, y) && differing++ == 0)
        where = (std::ostringstream() << "(" << x << ", " << y << ")").str();
  return differing;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application.Initialize("screen_test");
    Application.ErrorSink = [](const std::string&, const std::string& message) { ADD_FAILURE() << message; };
    Application.CreateForm(form);
    ASSERT_NE(SDL_GetCurrentVideoDriver(), nullptr);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  }
  StepForm* form = nullptr;
};

TEST_F(ScreenTest, TheScreenShowsThePictureAfterEveryPresent) {
  std::mt19937 random(7);
  auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto colour = [&] { return static_cast<TColor>(number(0, 0xFFFFFF)); };
  const char* texts[] = {"Page Up", "The ship was lost.", "  60", "Off"};
  int checks = 0;
  form->step = [&](StepForm& f) {
    std::string where;
    const int differing = Differences(f.Picture(), where);
    EXPECT_EQ(differing, 0) << "after " << checks << " presents; the first at " << where;
    if (differing != 0 || ++checks == 150) return false;
    // One to four operations anywhere, off the edges included, now and then a repaint of the whole area.
    for (int n = number(1, 4); n > 0; --n) {
      f.Canvas.Pen.Color = colour();
      f.Canvas.Brush.Color = colour();
      f.Canvas.Font.Color = colour();
      f.Canvas.Font.Size = number(8, 24);
      const int x = number(-60, 540);
      const int y = number(-60, 590);
      switch (number(0, 9)) {
        case 0:
        case 1:
        case 2:
          f.Canvas.Rectangle(x, y, x + number(1, 80), y + number(1, 80));
          break;
        case 3:
        case 4:
        case 5:
          f.Canvas.MoveTo(x, y);
          f.Canvas.LineTo(number(-60, 540), number(-60, 590));
          break;
        case 6:
        case 7:
        case 8:
          f.Canvas.TextOut(x, y, texts[number(0, 3)]);
          break;
        default:
          f.Color = colour();
          f.Repaint();
          break;
      }
    }
    return true;
  };
  Application.Run();
  EXPECT_EQ(checks, 150);
}

TEST_F(ScreenTest, OnlyTheChangedPartIsCopiedAndARepaintCopiesAll) {
  constexpr Pixel kMark = MakePixel(0, 200, 100);
  int stage = 0;
  form->step = [&](StepForm& f) {
    SDL_Surface* screen = Screen();
    if (!screen) {
      ADD_FAILURE() << "no framebuffer";
      return false;
    }
    switch (stage++) {
      case 0:  // the first present showed the whole black picture; mark a corner behind the window's back
        EXPECT_EQ(ScreenAt(screen, 499, 549), kBlackPixel);
        SetScreen(screen, 499, 549, kMark);
        f.Canvas.Pen.Color = clYellow;
        f.Canvas.Rectangle(10, 10, 30, 20);
        return true;
      case 1:  // the rectangle came, the corner was not copied again
        EXPECT_EQ(ScreenAt(screen, 10, 10), kYellowPixel);
        EXPECT_EQ(ScreenAt(screen, 499, 549), kMark);
        f.Repaint();
        return true;
      default:  // a repaint changes every pixel, and all of them are copied
        EXPECT_EQ(ScreenAt(screen, 10, 10), kBlackPixel);
        EXPECT_EQ(ScreenAt(screen, 499, 549), kBlackPixel);
        return false;
    }
  };
  Application.Run();
  EXPECT_EQ(stage, 3);
}

}  // namespace
