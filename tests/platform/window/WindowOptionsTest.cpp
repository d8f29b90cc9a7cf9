// The window's options in the real message loop on SDL's dummy video driver: fullscreen on F11 and
// Alt+Enter, clicks through the bars, ORVEX_SCALE, and gamepads (SDL's virtual joysticks) pressing keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/TApplication.h"
#include "platform/app/TForm.h"
#include "platform/app/TTimer.h"
#include "platform/controls/Input.h"
#include "platform/drawing/TextRenderer.h"
#include "support/SdlEvents.h"
#include "support/WindowSurface.h"

namespace {

constexpr const char* kCaption = "Window options test";
// How many steps a wait may take before the test gives up (each step is at least one present apart).
constexpr int kPatience = 600;

struct Click {
  int x;
  int y;
  bool operator==(const Click&) const = default;
};

// A form that records the keys and clicks the game would get, and runs one step of the test per tick,
// each only once the window shows what the step before drew (so events sent in between have been read).
class RecordingForm : public TForm {
 public:
  RecordingForm() : TForm(TextRenderer::Shared()), timer_(Application.LoopClock()) {
    Caption = kCaption;
    OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { keys.push_back(key); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { clicks.push_back({x, y}); };
    AddTimer(timer_);
    timer_.SetInterval(1);
    timer_.OnTimer = [this](TObject*) {
      if (!Picture().Unshown().Empty() || ended_) return;
      ended_ = !step(*this) || ++steps_ > 20 * kPatience;
      // A pixel that changes every step, so that the next step waits for a present.
      Canvas.Pen.Color = (steps_ % 2) ? clBlack : clYellow;
      Canvas.MoveTo(499, 0);
      Canvas.LineTo(499, 1);
      if (ended_) Application.Terminate();
    };
  }
  std::function<bool(RecordingForm&)> step;
  std::vector<std::uint16_t> keys;
  std::vector<Click> clicks;

 private:
  TTimer timer_;
  bool ended_ = false;
  int steps_ = 0;
};

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id);
        window && std::strcmp(SDL_GetWindowTitle(window), kCaption) == 0)
      return window;
  return nullptr;
}

void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  Push(KeyDownEvent(sym, mod, repeat, SDL_GetWindowID(GameWindow())));
}

void PushClick(int x, int y) {
  Push(ButtonDownEvent(SDL_BUTTON_LEFT, x, y, 1, SDL_GetWindowID(GameWindow())));
}

// How many pixels of the window differ from the picture at `scale` with its corner at (x, y) and black
// around it; the first one in `where`, which is empty when none differs (a stage asked again does not keep the
// place of an earlier try).
int Differences(const Framebuffer& picture, int scale, int x0, int y0, std::string& where) {
  where.clear();
  const SDL_Surface* screen = SDL_GetWindowSurface(GameWindow());
  if (!screen) {
    where = "no framebuffer";
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < screen->h; ++y)
    for (int x = 0; x < screen->w; ++x) {
      const int px = x - x0;
      const int py = y - y0;
      const bool inside =
          px >= 0 && py >= 0 && px < Framebuffer::kWidth * scale && py < Framebuffer::kHeight * scale;
      const Pixel want = inside ? picture.At(px / scale, py / scale) : kBlackPixel;
      if (ScreenAt(screen, x, y) != want && differing++ == 0)
        where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(screen->w) +
                " x " + std::to_string(screen->h);
    }
  return differing;
}

// A picture with something in every corner and colour in between, so that a shift or a wrong scale shows.
void DrawPattern(TForm& f) {
  f.Canvas.Pen.Color = clYellow;
  f.Canvas.Rectangle(0, 0, 500, 550);
  f.Canvas.Pen.Color = static_cast<TColor>(0x00FF00);
  f.Canvas.Rectangle(3, 5, 40, 41);
  f.Canvas.Pen.Color = static_cast<TColor>(0xFF00FF);
  f.Canvas.Rectangle(340, 3, 420, 17);
  f.Canvas.MoveTo(0, 549);
  f.Canvas.LineTo(499, 300);
}

class WindowOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application.Initialize("window_options_test");
    Application.ErrorSink = [](const std::string&, const std::string& message) { ADD_FAILURE() << message; };
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  }
  void Open() { Application.CreateForm(form); }

  // Runs the stages in turn; a stage returns true when done, false to be run again at the next step.
  void RunStages(std::vector<std::function<bool(RecordingForm&)>> stages) {
    std::size_t stage = 0;
    int waited = 0;
    form->step = [&](RecordingForm& f) {
      if (stage == stages.size()) return false;
      if (stages[stage](f)) {
        ++stage;
        waited = 0;
      } else if (++waited > kPatience) {
        ADD_FAILURE() << "stage " << stage << " never came true";
        return false;
      }
      return stage < stages.size();
    };
    Application.Run();
    EXPECT_EQ(stage, stages.size());
  }
  RecordingForm* form = nullptr;
};

bool Fullscreen() {
  return (SDL_GetWindowFlags(GameWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool WindowSizeIs(int w, int h) {
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(GameWindow(), &ww, &wh);
  return ww == w && wh == h;
}

TEST_F(WindowOptionsTest, F11AndAltEnterSwitchToTheScaledPictureOnBarsAndBackWithoutReachingTheGame) {
  Open();
  SDL_Rect bounds{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  // The dummy display is 1024 x 768: the picture stays at scale 1, centred on bars on both axes.
  const int barX = (bounds.w - 500) / 2;
  const int barY = (bounds.h - 550) / 2;
  ASSERT_GT(barX, 0);
  ASSERT_GT(barY, 0);
  int windowX = 0;
  int windowY = 0;
  std::string where;
  RunStages({
      [&](RecordingForm& f) {
        EXPECT_FALSE(Fullscreen());
        EXPECT_TRUE(WindowSizeIs(500, 550));
        SDL_GetWindowPosition(GameWindow(), &windowX, &windowY);
        DrawPattern(f);
        PushKey(SDLK_F11);
        return true;
      },
      [&](RecordingForm& f) {
        if (!Fullscreen() || !WindowSizeIs(bounds.w, bounds.h)) return false;
        const int differing = Differences(f.Picture(), 1, barX, barY, where);
        if (differing != 0) return false;  // not shown yet
        // On the left bar, on the top bar above the sound box, then inside the sound box and a corner.
        PushClick(barX - 1, barY + 10);
        PushClick(barX + 380, barY - 1);
        PushClick(barX + 500, barY + 10);
        PushClick(barX + 380, barY + 10);
        PushClick(barX + 499, barY + 549);
        return true;
      },
      [&](RecordingForm& f) {
        EXPECT_EQ(f.clicks, (std::vector<Click>{{380, 10}, {499, 549}}));
        EXPECT_TRUE(f.keys.empty());
        PushKey(SDLK_RETURN, KMOD_LALT);
        return true;
      },
      [&](RecordingForm& f) {
        if (Fullscreen() || !WindowSizeIs(500, 550)) return false;
        if (Differences(f.Picture(), 1, 0, 0, where) != 0) return false;
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(GameWindow(), &x, &y);
        EXPECT_EQ(x, windowX);
        EXPECT_EQ(y, windowY);
        PushClick(380, 10);
        // A held F11 toggles only once; Alt with the keypad's Enter toggles too, and Enter alone is a key.
        PushKey(SDLK_F11, KMOD_NONE, 1);
        PushKey(SDLK_RETURN);
        PushKey(SDLK_F10);
        return true;
      },
      [&](RecordingForm& f) {
        EXPECT_FALSE(Fullscreen());
        EXPECT_EQ(f.clicks.size(), 3u);
        if (f.clicks.size() == 3) {
          EXPECT_EQ(f.clicks.back(), (Click{380, 10}));
        }
        EXPECT_EQ(f.keys, (std::vector<std::uint16_t>{13, 121}));
        PushKey(SDLK_KP_ENTER, KMOD_RALT);
        return true;
      },
      [&](RecordingForm& f) {
        if (!Fullscreen()) return false;
        EXPECT_EQ(f.keys.size(), 2u);
        PushKey(SDLK_F11, KMOD_LSHIFT);
        return true;
      },
      [&](RecordingForm& f) {
        if (Fullscreen() || !WindowSizeIs(500, 550)) return false;
        EXPECT_EQ(f.keys.size(), 2u);
        return Differences(f.Picture(), 1, 0, 0, where) == 0;
      },
  });
  EXPECT_EQ(where, "");
}

void PushWindowEvent(Uint8 which) {
  Push(WindowEvent(which, SDL_GetWindowID(GameWindow())));
}

// The bars beside the fullscreen picture are no part of it: after a window covered them, the expose that
// follows paints them black again, with the picture between them.
TEST_F(WindowOptionsTest, AnExposeInFullscreenShowsTheBarsAgain) {
  Open();
  SDL_Rect bounds{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  const int barX = (bounds.w - 500) / 2;
  const int barY = (bounds.h - 550) / 2;
  ASSERT_GT(barX, 0);
  ASSERT_GT(barY, 0);
  std::string where;
  RunStages({
      [&](RecordingForm& f) {
        DrawPattern(f);
        PushKey(SDLK_F11);
        return true;
      },
      [&](RecordingForm& f) {
        if (!Fullscreen() || !WindowSizeIs(bounds.w, bounds.h)) return false;
        if (Differences(f.Picture(), 1, barX, barY, where) != 0) return false;  // not shown yet
        // What a window laid over the screen left on the bars: each corner, beside and above the picture.
        SDL_Surface* screen = SDL_GetWindowSurface(GameWindow());
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {bounds.w - 1, 0},
                                   {0, bounds.h - 1},
                                   {bounds.w - 1, bounds.h - 1},
                                   {barX - 1, barY + 10},
                                   {barX + 380, barY - 1}})
          SetScreenAt(screen, x, y, kYellowPixel);
        where.clear();
        EXPECT_EQ(Differences(f.Picture(), 1, barX, barY, where), 6) << where;
        PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        return true;
      },
      [&](RecordingForm& f) {
        EXPECT_TRUE(Fullscreen());
        return Differences(f.Picture(), 1, barX, barY, where) == 0;
      },
  });
}

TEST_F(WindowOptionsTest, OrvexScaleSetsTheWindowSizeAndClicksAreMappedBack) {
  ASSERT_EQ(setenv("ORVEX_SCALE", "2", 1), 0);
  testing::internal::CaptureStderr();
  Open();
  RunStages({
      [&](RecordingForm&) {
        EXPECT_TRUE(WindowSizeIs(1000, 1100));
        PushClick(2 * 380 + 1, 2 * 10 + 1);
        PushClick(999, 1099);
        return true;
      },
      [&](RecordingForm& f) {
        EXPECT_EQ(f.clicks, (std::vector<Click>{{380, 10}, {499, 549}}));
        return true;
      },
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  unsetenv("ORVEX_SCALE");
}

class InvalidScaleTest : public WindowOptionsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidScaleTest, IsSaidOnStderrAndTheWindowKeepsItsSize) {
  ASSERT_EQ(setenv("ORVEX_SCALE", GetParam(), 1), 0);
  testing::internal::CaptureStderr();
  Open();
  RunStages({[&](RecordingForm&) {
    EXPECT_TRUE(WindowSizeIs(500, 550));
    return true;
  }});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(std::string("ORVEX_SCALE=\"") + GetParam() + "\""), std::string::npos) << said;
  EXPECT_NE(said.find("1 to 8"), std::string::npos) << said;
  unsetenv("ORVEX_SCALE");
}
INSTANTIATE_TEST_SUITE_P(WindowOptionsTest, InvalidScaleTest, ::testing::Values("0", "9", "big"));

// A virtual pad with every button and axis of a game controller.
struct VirtualPad {
  int index = -1;
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;

  bool Attach() {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    joystick = SDL_JoystickOpen(index);
    if (!joystick) return false;
    id = SDL_JoystickInstanceID(joystick);
    return true;
  }
  void Detach() {
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // Whether the game has this pad open.
  bool OpenInGame() const { return SDL_GameControllerFromInstanceID(id) != nullptr; }
};

// F5 is no key of the game and no pad gives it: once it has come, everything sent before it has been read.
constexpr std::uint16_t kMarker = 116;

// The keys that came before the marker, once it has come.
std::optional<std::vector<std::uint16_t>> KeysBeforeMarker(RecordingForm& f) {
  if (f.keys.empty() || f.keys.back() != kMarker) return std::nullopt;
  std::vector<std::uint16_t> keys(f.keys.begin(), f.keys.end() - 1);
  f.keys.clear();
  return keys;
}

class GamepadTest : public WindowOptionsTest {
 protected:
  void SetUp() override {
    WindowOptionsTest::SetUp();
    // SDL holds pad events back while no window of the program has the keyboard, and the dummy driver's
    // window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
};

TEST_F(GamepadTest, EachButtonAndDirectionPressesItsKeyOnceAndOthersNothing) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Attach()) << SDL_GetError();  // plugged in before the game starts
  Open();
  struct Case {
    const char* name;
    int button;  // or -1 for a move of the axis to the value
    int axis;
    int value;
    std::vector<std::uint16_t> keys;
  };
  const std::vector<Case> cases = {
      {"south (A)", SDL_CONTROLLER_BUTTON_A, 0, 0, {VK_UP}},
      {"east (B)", SDL_CONTROLLER_BUTTON_B, 0, 0, {}},
      {"west (X)", SDL_CONTROLLER_BUTTON_X, 0, 0, {}},
      {"north (Y)", SDL_CONTROLLER_BUTTON_Y, 0, 0, {}},
      {"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, {'S'}},
      {"guide", SDL_CONTROLLER_BUTTON_GUIDE, 0, 0, {}},
      {"start", SDL_CONTROLLER_BUTTON_START, 0, 0, {VK_SPACE}},
      {"left stick press", SDL_CONTROLLER_BUTTON_LEFTSTICK, 0, 0, {}},
      {"right stick press", SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0, 0, {}},
      {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, {'1'}},
      {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, {'2'}},
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, {VK_UP}},
      {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, {}},
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, {VK_LEFT}},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, {VK_RIGHT}},
      {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, {VK_LEFT}},
      {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, {VK_RIGHT}},
      {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768, {VK_UP}},
      {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, {}},
      {"stick a little left", -1, SDL_CONTROLLER_AXIS_LEFTX, -10000, {}},
      {"right stick left", -1, SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},
      {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {}},
  };
  std::vector<std::function<bool(RecordingForm&)>> stages;
  stages.push_back([&](RecordingForm&) { return pad.OpenInGame(); });
  for (const Case& c : cases) {
    // Pressed and held over two steps (a held button presses once), released, then the marker.
    auto set = [&pad, &c](bool on) {
      if (c.button >= 0)
        SDL_JoystickSetVirtualButton(pad.joystick, c.button, on ? 1 : 0);
      else
        SDL_JoystickSetVirtualAxis(pad.joystick, c.axis, static_cast<Sint16>(on ? c.value : 0));
    };
    stages.push_back([set](RecordingForm&) {
      set(true);
      return true;
    });
    stages.push_back([](RecordingForm&) { return true; });
    stages.push_back([set](RecordingForm&) {
      set(false);
      return true;
    });
    stages.push_back([](RecordingForm&) {
      PushKey(SDLK_F5);
      return true;
    });
    stages.push_back([&c](RecordingForm& f) {
      const auto keys = KeysBeforeMarker(f);
      if (!keys) return false;
      EXPECT_EQ(*keys, c.keys) << c.name;
      return true;
    });
  }
  RunStages(stages);
  pad.Detach();
}

TEST_F(GamepadTest, PadsPluggedInAndOutMidGameChangeNothingElse) {
  Open();
  VirtualPad first;
  VirtualPad second;
  std::size_t keysBefore = 0;
  RunStages({
      [&](RecordingForm&) {
        EXPECT_TRUE(first.Attach()) << SDL_GetError();
        return true;
      },
      [&](RecordingForm&) { return first.OpenInGame(); },
      [&](RecordingForm&) {
        SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_START, 1);
        SDL_JoystickSetVirtualAxis(first.joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        return true;
      },
      [&](RecordingForm& f) {
        if (f.keys.size() < 2) return false;
        std::vector<std::uint16_t> keys = f.keys;  // the stick and the button arrive in either order
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::uint16_t>{VK_SPACE, VK_LEFT}));
        keysBefore = f.keys.size();
        // Pulled out with a button held and the stick pushed.
        first.Detach();
        return true;
      },
      [&](RecordingForm&) { return !first.OpenInGame(); },
      [&](RecordingForm&) {
        PushKey(SDLK_F5);
        return true;
      },
      [&](RecordingForm& f) {
        if (f.keys.size() <= keysBefore) return false;
        EXPECT_EQ(f.keys.size(), keysBefore + 1);
        EXPECT_EQ(f.keys.back(), kMarker);
        f.keys.clear();
        EXPECT_TRUE(second.Attach()) << SDL_GetError();
        return true;
      },
      [&](RecordingForm&) { return second.OpenInGame(); },
      [&](RecordingForm&) {
        // The new pad's stick starts from the middle: pushed left, it presses Left again.
        SDL_JoystickSetVirtualAxis(second.joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        SDL_JoystickSetVirtualButton(second.joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
        return true;
      },
      [&](RecordingForm&) {
        PushKey(SDLK_F5);
        return true;
      },
      [&](RecordingForm& f) {
        const auto keys = KeysBeforeMarker(f);
        if (!keys) return false;
        std::vector<std::uint16_t> sorted = *keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::uint16_t>{VK_LEFT, '1'}));
        return true;
      },
  });
  second.Detach();
}

}  // namespace
