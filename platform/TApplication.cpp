// The application object over SDL: the window, its picture on screen, the event loop and the error box.
#include "platform/TApplication.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <strings.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/ExposedArea.h"
#include "platform/Gamepad.h"
#include "platform/KeyMap.h"
#include "platform/StandardStreams.h"
#include "platform/TForm.h"
#include "platform/TMediaPlayer.h"
#include "platform/TTimer.h"
#include "platform/ViewScale.h"

TApplication Application;

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

bool IsHeadlessDriver(const char* driver) {
  return driver && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0);
}

#ifdef __EMSCRIPTEN__
// In a page the canvas holds the picture pixel for pixel, and the page scales it by a whole factor.
constexpr bool kWindowScales = false;
#else
constexpr bool kWindowScales = true;
#endif

// The largest whole factor by which the window can grow on a high-density screen and still fit on it.
int WholeScale(int display) {
  float ddpi = 0;
  int scale = 1;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    scale = std::max(1, static_cast<int>(ddpi / 96.0f + 0.25f));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0)
    while (scale > 1 && (Framebuffer::kWidth * scale > usable.w || Framebuffer::kHeight * scale > usable.h))
      --scale;
  return scale;
}

// The window scale ORVEX_SCALE asks for; an unusable request is said on stderr and left aside.
std::optional<int> RequestedScale() {
  std::string error;
  const auto scale = ParseRequestedScale(std::getenv("ORVEX_SCALE"), error);
  if (!error.empty()) std::fprintf(stderr, "%s: %s.\n", Application.Title.c_str(), error.c_str());
  return scale;
}

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// SDL waits in whole milliseconds and may wake up to one early or late: it waits only until this long
// before a deadline, and a plain sleep, exact to well under a millisecond, covers the rest.
constexpr std::int64_t kFineWaitNs = 2 * kNsPerMs;
// The dummy and offscreen drivers have nothing to wait on, and SDL's wait polls every millisecond there:
// the loop sleeps instead, looking for events (a quit request, events sent by other threads) this often.
constexpr std::int64_t kHeadlessPollNs = 10 * kNsPerMs;

void SleepNs(std::int64_t ns) {
#ifdef __EMSCRIPTEN__
  // A page must hand control back to the browser to sleep (a thread sleep spins there): this returns to the
  // browser's event loop and comes back after the time, at the earliest when its timers allow.
  if (ns > 0) emscripten_sleep(static_cast<unsigned>(ns / kNsPerMs));
#else
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
#endif
}

// Waits for the next event until the deadline (the clock's nanoseconds, kNever for none), without spinning.
// False when the deadline came first.
bool WaitForEvent(SDL_Event& event, const Clock& clock, std::int64_t deadline, bool headless) {
  const std::int64_t wait = deadline == kNever ? kNever : deadline - clock.NowNs();
  if (!headless && wait > kFineWaitNs) {
    const std::int64_t coarse =
        wait == kNever ? -1 : std::min<std::int64_t>((wait - kFineWaitNs) / kNsPerMs + 1, 1000);
    return SDL_WaitEventTimeout(&event, static_cast<int>(coarse)) != 0;
  }
  if (SDL_PollEvent(&event)) return true;
  if (wait <= 0) return false;
  SleepNs(headless ? std::min(wait, kHeadlessPollNs) : wait);
  return SDL_PollEvent(&event) != 0;
}

}  // namespace

struct TApplication::Window {
  SDL_Window* window = nullptr;
  // Unscaled, the picture goes straight into the window's own framebuffer, and only its changed part:
  // a flight frame is then the ship's few rows instead of the whole picture twice over.
  bool direct = false;
  SDL_Surface* picture = nullptr;  // the form's picture as SDL sees it, without a copy
  SDL_Surface* screen = nullptr;   // the window's framebuffer the picture was last copied into
  // Scaled (or where the window system offers no framebuffer), a renderer scales the whole picture.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::int64_t refreshNs = 1'000'000'000 / 60;

  ~Window() {
    if (picture) SDL_FreeSurface(picture);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  bool Open(const TForm& form, const std::vector<std::uint32_t>& icon, int iconSize) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const int scale = kWindowScales ? RequestedScale().value_or(WholeScale(0)) : 1;
    window = SDL_CreateWindow(form.Caption.c_str(), form.Left, form.Top, form.ClientWidth * scale,
                              form.ClientHeight * scale,
                              SDL_WINDOW_HIDDEN | (kWindowScales ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (!window) return false;
    if (iconSize > 0) {
      SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.data()), iconSize, iconSize, 32,
                                             iconSize * 4, SDL_PIXELFORMAT_ARGB8888);
      if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
      }
    }
    // The window's own framebuffer needs no GL driver, which (a software GL, as under Xvfb) costs over 100 ms
    // at start-up, about 85 MB of memory and 2.7 ms a present.
    if (scale == 1) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      picture = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<Pixel*>(form.Picture().Data()), Framebuffer::kWidth, Framebuffer::kHeight, 32,
          Framebuffer::kWidth * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_ARGB8888);
      direct = picture && SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE) == 0 &&
               SDL_GetWindowSurface(window) != nullptr;
      if (!direct) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);  // no framebuffer of its own (Wayland)
    }
    if (!direct) {
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer) return false;
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  Framebuffer::kWidth, Framebuffer::kHeight);
      if (!texture) return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
        mode.refresh_rate > 0)
      refreshNs = 1'000'000'000 / mode.refresh_rate;
    SDL_ShowWindow(window);
    // The stored position is that of the outer frame; the window system places the drawing area.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_SetWindowPosition(window, form.Left + left, form.Top + top);
    return true;
  }

  // Shows the picture; what lies outside `changed` is already on screen as it is in the picture.
  void Present(const Framebuffer& from, PictureRect changed) {
    if (direct) {
      SDL_Surface* now = SDL_GetWindowSurface(window);
      // A framebuffer lost or made anew (the window's size changed) holds none of the picture.
      const bool fresh = now != screen || wholeStale;
      if (fresh) changed = {0, 0, Framebuffer::kWidth, Framebuffer::kHeight};
      screen = now;
      wholeStale = false;
      if (!now) return;
      // Fullscreen, the picture is scaled up and centred on black bars.
      const PictureView view = FitPicture(now->w, now->h);
      const bool bars =
          now->w != Framebuffer::kWidth * view.scale || now->h != Framebuffer::kHeight * view.scale;
      if (fresh && bars) SDL_FillRect(now, nullptr, SDL_MapRGB(now->format, 0, 0, 0));
      SDL_Rect area{changed.x1, changed.y1, changed.x2 - changed.x1, changed.y2 - changed.y1};
      SDL_Rect to{view.x + area.x * view.scale, view.y + area.y * view.scale, area.w * view.scale,
                  area.h * view.scale};
      SDL_Rect shown = to;
      if (view.scale == 1)
        SDL_BlitSurface(picture, &area, screen, &to);
      else
        SDL_BlitScaled(picture, &area, screen, &to);
      if (fresh && bars) shown = {0, 0, now->w, now->h};
      SDL_UpdateWindowSurfaceRects(window, &shown, 1);
      return;
    }
    SDL_UpdateTexture(texture, nullptr, from.Data(), Framebuffer::kWidth * static_cast<int>(sizeof(Pixel)));
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    wholeStale = false;
    const PictureView view = FitPicture(outW, outH);
    const SDL_Rect target{view.x, view.y, Framebuffer::kWidth * view.scale,
                          Framebuffer::kHeight * view.scale};
    // Black around the picture only when it does not fill the window: the clear cost as much as the copy.
    if (target.w != outW || target.h != outH) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
    }
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }

  // The output's size in pixels and the window's in window units (they differ on high-density screens).
  void Sizes(int& w, int& h, int& outW, int& outH) const {
    SDL_GetWindowSize(window, &w, &h);
    outW = w;
    outH = h;
    if (renderer) SDL_GetRendererOutputSize(renderer, &outW, &outH);
  }

  // A rectangle of window units as the drawing-area pixels it shows, rounded outwards; none of the bars.
  PictureRect AreaOf(const ExposedRectangle& r) const {
    int w = 0;
    int h = 0;
    int outW = 0;
    int outH = 0;
    Sizes(w, h, outW, outH);
    if (w <= 0 || h <= 0) return Framebuffer::kWhole;
    const PictureView view = FitPicture(outW, outH);
    // From window units to output pixels to picture pixels, the low edge rounded down, the high one up.
    auto down = [&](int v, int size, int out, int offset) { return (v * out / size - offset) / view.scale; };
    auto up = [&](int v, int size, int out, int offset) {
      return ((v * out + size - 1) / size - offset + view.scale - 1) / view.scale;
    };
    return Framebuffer::Clip({down(r.x, w, outW, view.x), down(r.y, h, outH, view.y),
                              up(r.x + r.width, w, outW, view.x), up(r.y + r.height, h, outH, view.y)});
  }

  // Whether the output shows bars beside the picture (fullscreen, or a window larger than its scale).
  bool HasBars() const {
    int w = 0;
    int h = 0;
    int outW = 0;
    int outH = 0;
    Sizes(w, h, outW, outH);
    const PictureView view = FitPicture(outW, outH);
    return view.x > 0 || view.y > 0 || outW > Framebuffer::kWidth * view.scale ||
           outH > Framebuffer::kHeight * view.scale;
  }

  // A window position in drawing-area pixels; none on the bars around the picture.
  std::optional<PicturePoint> MapToArea(int x, int y) const {
    int w = 0;
    int h = 0;
    int outW = 0;
    int outH = 0;
    Sizes(w, h, outW, outH);
    if (w > 0 && h > 0) {
      x = x * outW / w;
      y = y * outH / h;
    }
    return OutputToPicture(FitPicture(outW, outH), x, y);
  }

  // Between the window as the game opens it and the whole screen; the window comes back at its size and
  // place.
  void ToggleFullscreen() {
    const bool leaving = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!leaving) {
      SDL_GetWindowPosition(window, &windowedX, &windowedY);
      SDL_GetWindowSize(window, &windowedW, &windowedH);
    }
    if (SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    if (leaving) {
      int x = 0;
      int y = 0;
      int w = 0;
      int h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (w != windowedW || h != windowedH) SDL_SetWindowSize(window, windowedW, windowedH);
      SDL_GetWindowPosition(window, &x, &y);
      if (x != windowedX || y != windowedY) SDL_SetWindowPosition(window, windowedX, windowedY);
    }
    wholeStale = true;
  }
  // The whole picture is to be shown again (the window changed between fullscreen and its own size).
  bool wholeStale = false;
  int windowedX = 0;
  int windowedY = 0;
  int windowedW = 0;
  int windowedH = 0;
};

TApplication::TApplication() : ErrorSink(ShowErrorBox) {}

TApplication::~TApplication() = default;

void TApplication::Initialize(const char* argv0) {
  OpenClosedStandardStreams();
  Title = TitleFromProgramPath(argv0 ? argv0 : "");
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: cannot open a display: %s\n", Title.c_str(), SDL_GetError());
    std::exit(1);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsHeadlessDriver(driver) && !(requested && strcasecmp(requested, driver) == 0)) {
    std::fprintf(stderr,
                 "%s: no display found (SDL fell back to its invisible \"%s\" driver); set DISPLAY or "
                 "WAYLAND_DISPLAY, or SDL_VIDEODRIVER=dummy to run without a window.\n",
                 Title.c_str(), driver);
    SDL_Quit();
    std::exit(1);
  }
  videoReady_ = true;
#if defined(__linux__)
  // Linux may let a sleep run 50 us past its end to batch wake-ups; the ticks want their deadlines.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  PrepareSoundOutput();
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  TForm* created = form.get();
  forms_.push_back(std::move(form));
  if (!mainForm_) mainForm_ = created;
  try {
    if (created->OnCreate) created->OnCreate(created);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::SetIcon(std::span<const std::uint32_t> pixels, int size) {
  icon_.assign(pixels.begin(), pixels.end());
  iconSize_ = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) == icon_.size() ? size : 0;
}

void TApplication::ShowException(const std::exception& error) {
  std::string message = error.what();
  if (message.empty() || message.back() != '.') message += '.';
  if (ErrorSink) ErrorSink(Title, message);
}

void TApplication::Run() {
  if (!mainForm_ || !videoReady_ || terminated_) return;
  TForm& form = *mainForm_;
  Window window;
  if (!window.Open(form, icon_, iconSize_)) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", Title.c_str(), SDL_GetError());
    std::exit(1);
  }
  // A repaint covers only what the window system exposed, where it says what that is.
  ExposedArea exposed;
  exposed.Listen(window.window);
  // Pads start after the first frame is on screen, so that looking for them never delays the window.
  Gamepads gamepads;
  bool padsAsked = false;
  // Every handler runs to its end; an error that leaves one is shown and the game goes on.
  auto guarded = [this](auto&& handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      ShowException(error);
    }
  };
  auto handle = [&](const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Terminate();
        break;
      case SDL_SYSWMEVENT:
        if (const auto part = exposed.RectangleOf(&event)) exposed.Add(window.AreaOf(*part), part->more);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (const auto part = exposed.WindowExposed()) guarded([&] { form.Repaint(*part); });
          // The bars beside the picture are no part of it: an expose shows the whole output again.
          if (window.HasBars()) window.wholeStale = true;
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Terminate();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.wholeStale = true;
        break;
      case SDL_KEYDOWN:
        if (IsFullscreenToggle(event.key.keysym.sym, event.key.keysym.mod)) {
          if (!event.key.repeat) window.ToggleFullscreen();
          break;
        }
        if (const auto key = VirtualKeyOf(event.key.keysym.sym))
          guarded([&] { form.KeyDown(*key, ShiftStateOf(event.key.keysym.mod)); });
        break;
      case SDL_MOUSEBUTTONDOWN: {
        const auto button = MouseButtonOf(event.button.button);
        if (!button) break;
        const auto at = window.MapToArea(event.button.x, event.button.y);
        if (!at) break;  // on a bar beside the picture
        TShiftState shift = ShiftStateOf(SDL_GetModState());
        if (event.button.clicks >= 2) shift |= ssDouble;
        guarded([&] { form.MouseDown(*button, shift, at->x, at->y); });
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        gamepads.Arrived(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        gamepads.Removed(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const auto key = gamepads.ButtonDown(event.cbutton.which, event.cbutton.button))
          guarded([&] { form.KeyDown(*key, 0); });
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const auto key = gamepads.AxisMoved(event.caxis.which, event.caxis.axis, event.caxis.value))
          guarded([&] { form.KeyDown(*key, 0); });
        break;
      default:
        break;
    }
  };

  // For start-up measurements: ORVEX_EXIT_AFTER_FIRST_FRAME=1 ends the loop once the first frame is on
  // screen, after writing the steady clock's time of that moment to stderr.
  const char* exitRequest = std::getenv("ORVEX_EXIT_AFTER_FIRST_FRAME");
  const bool exitAfterFirstFrame = exitRequest && std::string(exitRequest) == "1";
  const bool headless = IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  guarded([&] { form.Repaint(); });
  std::int64_t nextPresentNs = 0;
  while (!terminated_) {
    std::int64_t now = clock_->NowNs();
    for (TTimer* timer : form.Timers()) {
      if (terminated_) break;
      guarded([&] { timer->RunDue(now); });
    }
    if (terminated_) break;
    now = clock_->NowNs();
    PictureRect changed = form.Picture().Unshown();
    if (window.wholeStale) changed = {0, 0, Framebuffer::kWidth, Framebuffer::kHeight};
    if (!changed.Empty() && now >= nextPresentNs) {
      window.Present(form.Picture(), changed);
      form.PictureShown();
      presents_.fetch_add(1, std::memory_order_relaxed);
      nextPresentNs = now + window.refreshNs;
      if (exitAfterFirstFrame) {
        std::fprintf(stderr, "%s: first frame presented at monotonic %lld ns\n", Title.c_str(),
                     static_cast<long long>(clock_->NowNs()));
        break;
      }
      if (!padsAsked) {
        gamepads.Start();
        padsAsked = true;
      }
    }
    std::int64_t deadline = kNever;
    for (TTimer* timer : form.Timers())
      if (const auto due = timer->NextDueNs()) deadline = std::min(deadline, *due);
    if (!form.Picture().Unshown().Empty() || window.wholeStale) deadline = std::min(deadline, nextPresentNs);
    if (padsAsked) deadline = std::min(deadline, gamepads.PollIfDue(clock_->NowNs()));
    SDL_Event event;
    if (!WaitForEvent(event, *clock_, deadline, headless)) continue;
    handle(event);
    while (!terminated_ && SDL_PollEvent(&event)) handle(event);
  }
}

std::string TitleFromProgramPath(const std::string& argv0) {
  const auto slash = argv0.find_last_of("/\\");
  std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}
