// The real message loop on SDL's dummy video driver, whose window framebuffer is memory the test can read:
// the window copies only what changed since its last present, and the screen must still always end up
// showing exactly the form's picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "platform/app/TApplication.h"
#include "platform/app/TForm.h"
#include "platform/app/TTimer.h"
#include "platform/controls/Input.h"
#include "platform/drawing/TextRenderer.h"
#include "support/SdlEvents.h"
#include "support/WindowSurface.h"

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
        SetScreenAt(screen, 499, 549, kMark);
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

// What the form receives for the window system's key and button events, as the loop translates them.
struct Received {
  bool key = true;  // a key, or else a button
  std::uint16_t code = 0;
  TMouseButton button = TMouseButton::mbLeft;
  TShiftState shift = 0;
  int x = 0;
  int y = 0;
};

TEST_F(ScreenTest, KeysAndButtonsReachTheFormAsTheGameKnowsThem) {
  struct Case {
    const char* what;
    SDL_Event event;
    std::optional<Received> received;  // none: the form hears nothing
  };
  const Case cases[] = {
      {"Left", KeyDownEvent(SDLK_LEFT), Received{true, VK_LEFT}},
      {"Right", KeyDownEvent(SDLK_RIGHT), Received{true, VK_RIGHT}},
      {"Up", KeyDownEvent(SDLK_UP), Received{true, VK_UP}},
      {"Space", KeyDownEvent(SDLK_SPACE), Received{true, VK_SPACE}},
      {"Esc", KeyDownEvent(SDLK_ESCAPE), Received{true, VK_ESCAPE}},
      {"Page Up", KeyDownEvent(SDLK_PAGEUP), Received{true, VK_PRIOR}},
      {"Page Down", KeyDownEvent(SDLK_PAGEDOWN), Received{true, VK_NEXT}},
      {"s", KeyDownEvent(SDLK_s), Received{true, 'S'}},
      {"Shift+S", KeyDownEvent(SDLK_s, KMOD_LSHIFT), Received{true, 'S', {}, ssShift}},
      {"Ctrl+1", KeyDownEvent(SDLK_1, KMOD_RCTRL), Received{true, '1', {}, ssCtrl}},
      {"2 of the main row", KeyDownEvent(SDLK_2), Received{true, '2'}},
      {"1 of the keypad", KeyDownEvent(SDLK_KP_1), Received{true, VK_NUMPAD0 + 1}},
      {"2 of the keypad", KeyDownEvent(SDLK_KP_2), Received{true, VK_NUMPAD0 + 2}},
      {"Up held: each repeat of the key-down", KeyDownEvent(SDLK_UP, KMOD_NONE, 1), Received{true, VK_UP}},
      {"Left held", KeyDownEvent(SDLK_LEFT, KMOD_NONE, 1), Received{true, VK_LEFT}},
      {"a key the game has no code for", KeyDownEvent(SDLK_F13), std::nullopt},
      {"the left button", ButtonDownEvent(SDL_BUTTON_LEFT, 380, 10),
       Received{false, 0, TMouseButton::mbLeft, 0, 380, 10}},
      {"the right button", ButtonDownEvent(SDL_BUTTON_RIGHT, 450, 12),
       Received{false, 0, TMouseButton::mbRight, 0, 450, 12}},
      {"the middle button", ButtonDownEvent(SDL_BUTTON_MIDDLE, 481, 4),
       Received{false, 0, TMouseButton::mbMiddle, 0, 481, 4}},
      {"the second press of a double click", ButtonDownEvent(SDL_BUTTON_LEFT, 380, 10, 2),
       Received{false, 0, TMouseButton::mbLeft, ssDouble, 380, 10}},
      {"a side button", ButtonDownEvent(SDL_BUTTON_X1, 380, 10), std::nullopt},
  };
  std::vector<Received> heard;
  form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
    heard.push_back(Received{true, key, {}, shift});
  };
  form->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    heard.push_back(Received{false, 0, button, shift, x, y});
  };
  // Each case's event is followed by a click at (1, 1), which no case sends: once the form has heard that
  // click, it has heard everything the case's event gave (a loaded machine may run overdue ticks first).
  const auto isMarker = [](const Received& r) { return !r.key && r.x == 1 && r.y == 1; };
  std::size_t next = 0;
  bool sent = false;
  int waited = 0;
  form->step = [&](StepForm&) {
    if (sent) {
      if (heard.empty() || !isMarker(heard.back())) {
        if (++waited < 1000) return true;
        ADD_FAILURE() << cases[next].what << ": the events sent were not handled";
        return false;
      }
      heard.pop_back();
      const Case& c = cases[next];
      SCOPED_TRACE(c.what);
      EXPECT_EQ(heard.size(), c.received ? 1u : 0u);
      if (c.received && heard.size() == 1) {
        const Received& got = heard[0];
        EXPECT_EQ(got.key, c.received->key);
        if (got.key) {
          EXPECT_EQ(got.code, c.received->code);
          EXPECT_EQ(got.shift, c.received->shift);
        } else {
          EXPECT_EQ(got.button, c.received->button);
          EXPECT_EQ(got.shift & ssDouble, c.received->shift);
          EXPECT_EQ(got.x, c.received->x);
          EXPECT_EQ(got.y, c.received->y);
        }
      }
      heard.clear();
      waited = 0;
      if (++next == std::size(cases)) return false;
    }
    sent = Push(cases[next].event) && Push(ButtonDownEvent(SDL_BUTTON_LEFT, 1, 1));
    EXPECT_TRUE(sent) << SDL_GetError();
    return sent;
  };
  Application.Run();
  EXPECT_EQ(next, std::size(cases));
}

// Without rectangles from the window system (as here), each notice that the window was exposed repaints the
// whole area once.
TEST_F(ScreenTest, EachExposeWithoutRectanglesRepaintsTheWholeAreaOnce) {
  int paints = 0;
  PictureRect clip;
  form->OnPaint = [&](TObject*) {
    ++paints;
    clip = form->Canvas.ClipRect();
  };
  int stage = 0;
  form->step = [&](StepForm& f) {
    if (stage++ == 0) {
      paints = 0;
      f.Canvas.Pen.Color = clYellow;
      f.Canvas.Rectangle(10, 10, 30, 20);
      for (int i = 0; i < 2; ++i) Push(WindowEvent(SDL_WINDOWEVENT_EXPOSED));
      return true;
    }
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(clip, Framebuffer::kWhole);
    EXPECT_EQ(f.Picture().At(10, 10), kBlackPixel);  // the fill covered the rectangle
    return false;
  };
  Application.Run();
}

// The window closed by the window manager, or the session asking the program to end: the loop ends at once.
// Only the overdue ticks of the pass that sent the request may still come (a loaded machine runs up to
// TTimer::kMaxCatchUp in one pass before it looks at events again). (The loop runs once per process: one test
// each.)
void ExpectTheLoopEndsOn(StepForm& form, SDL_Event request) {
  int steps = 0;
  form.step = [&](StepForm&) {
    if (steps++ == 0) {
      EXPECT_TRUE(Push(request)) << SDL_GetError();
    }
    if (steps <= TTimer::kMaxCatchUp) return true;
    ADD_FAILURE() << "the loop went on after the request";
    return steps < 20;
  };
  Application.Run();
  EXPECT_TRUE(Application.Terminated());
  EXPECT_LE(steps, TTimer::kMaxCatchUp);
}

TEST_F(ScreenTest, AQuitRequestEndsTheLoop) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  ExpectTheLoopEndsOn(*form, e);
}

TEST_F(ScreenTest, ClosingTheWindowEndsTheLoop) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  ExpectTheLoopEndsOn(*form, e);
}

}  // namespace
