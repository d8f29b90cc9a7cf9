// The main form's window over SDL: the picture copied, or blitted up to its scale, into the window's
// framebuffer; where the window system offers none, a renderer; and the mapping between window points and
// picture pixels.
#include "platform/window/MainWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/FullscreenSwitch.h"
#include "platform/window/ProgramIcon.h"
#include "platform/window/ScreenScaling.h"
#include "platform/window/SystemWindowState.h"

namespace {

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
std::optional<int> RequestedScale(const std::string& title) {
  std::string error;
  const auto scale = ParseRequestedScale(std::getenv("ORVEX_SCALE"), error);
  if (!error.empty()) std::fprintf(stderr, "%s: %s.\n", title.c_str(), error.c_str());
  return scale;
}

}  // namespace

struct MainWindow::State {
  SDL_Window* window = nullptr;
  // Unscaled, the picture goes straight into the window's own framebuffer, and only its changed part:
  // a flight frame is then the ship's few rows instead of the whole picture twice over.
  bool direct = false;
  SDL_Surface* picture = nullptr;  // the form's picture as SDL sees it, without a copy
  SDL_Surface* screen = nullptr;   // the window's framebuffer the picture was last copied into
  // Scaled (or where the window system offers no framebuffer), a renderer scales the whole picture.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::int64_t& refreshNs;  // MainWindow's, as is wholeStale

  State(std::int64_t& refresh, bool& stale) : refreshNs(refresh), wholeStale(stale) {}
  ~State() {
    if (picture) SDL_FreeSurface(picture);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  bool Open(const MainWindowSetup& setup) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const bool scales = WindowScalesWithScreen();
    const int scale = scales ? RequestedScale(setup.title).value_or(WholeScale(0)) : 1;
    window =
        SDL_CreateWindow(setup.caption.c_str(), setup.left, setup.top, setup.width * scale,
                         setup.height * scale, SDL_WINDOW_HIDDEN | (scales ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (!window) return false;
    if (setup.iconSize > 0 && !GiveProgramFileIcon(window)) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(setup.icon.data()),
                                                                setup.iconSize, setup.iconSize, 32,
                                                                setup.iconSize * 4, SDL_PIXELFORMAT_ARGB8888);
      if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
      }
    }
    // The window's own framebuffer needs no GL driver, which (a software GL, as under Xvfb) costs over 100 ms
    // at start-up, about 85 MB of memory and 2.7 ms a present; scaled, the picture is blitted up into it as
    // in fullscreen. Mesa's GL context alone takes about 2.8 GB of address space, and under a lower limit it
    // has crashed inside glXCreateContext (SIGSEGV, "double free"): a GL renderer is made only where the
    // window system offers no framebuffer.
    {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      picture = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<Pixel*>(setup.picture->Data()), Framebuffer::kWidth, Framebuffer::kHeight, 32,
          Framebuffer::kWidth * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_ARGB8888);
      direct = picture && SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE) == 0 &&
               SDL_GetWindowSurface(window) != nullptr;
      if (!direct) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);  // no framebuffer of its own (Wayland)
    }
    if (!direct) {
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer) {
        const std::string why = SDL_GetError();
        SDL_SetError("the window system offers it no framebuffer, and no renderer could be made (%s)",
                     why.c_str());
        return false;
      }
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
    SDL_SetWindowPosition(window, setup.left + left, setup.top + top);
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
      // Fullscreen, the picture is scaled up and centred on black bars. While a change of it is on its way,
      // SDL's framebuffer already has the size asked for, the window not yet (or never, where nobody
      // answers): the picture is drawn for the window as the window system has it.
      int outW = now->w;
      int outH = now->h;
      if (fullscreen.Deadline())
        if (const auto state = ReadSystemWindowState(window)) {
          outW = std::min(outW, state->w);
          outH = std::min(outH, state->h);
        }
      const PictureView view = FitPicture(outW, outH);
      const bool bars = outW != Framebuffer::kWidth * view.scale || outH != Framebuffer::kHeight * view.scale;
      if (fresh && bars) SDL_FillRect(now, nullptr, SDL_MapRGB(now->format, 0, 0, 0));
      SDL_Rect area{changed.x1, changed.y1, changed.x2 - changed.x1, changed.y2 - changed.y1};
      SDL_Rect to{view.x + area.x * view.scale, view.y + area.y * view.scale, area.w * view.scale,
                  area.h * view.scale};
      SDL_Rect shown = to;
      // another picture than the window's own (the platform's panel over it) is seen through a surface of its
      // own
      SDL_Surface* other = nullptr;
      if (from.Data() != picture->pixels) {
        other = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<Pixel*>(from.Data()), Framebuffer::kWidth, Framebuffer::kHeight, 32,
            Framebuffer::kWidth * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_ARGB8888);
        if (!other) return;
        SDL_SetSurfaceBlendMode(other, SDL_BLENDMODE_NONE);
      }
      SDL_Surface* source = other ? other : picture;
      if (view.scale == 1)
        SDL_BlitSurface(source, &area, screen, &to);
      else
        SDL_BlitScaled(source, &area, screen, &to);
      if (other) SDL_FreeSurface(other);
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

  // The window's size in window units and the output's in pixels (they differ on high-density screens).
  WindowOutput Sizes() const {
    WindowOutput sizes;
    SDL_GetWindowSize(window, &sizes.w, &sizes.h);
    sizes.outW = sizes.w;
    sizes.outH = sizes.h;
    if (renderer) SDL_GetRendererOutputSize(renderer, &sizes.outW, &sizes.outH);
    return sizes;
  }

  // Between the window as the game opens it and the whole screen, one change at a time; the window comes
  // back at its size and place.
  void ToggleFullscreen(std::int64_t now) { Start(fullscreen.Toggle(now)); }

  // Called by the loop once it has taken every event there was, while a change is on its way.
  void SettleFullscreen(std::int64_t now) {
    if (!fullscreen.Deadline()) return;
    const bool leaving = !fullscreen.Fullscreen();
    const bool arrived = Arrived();
    if (!leaving && !arrived && now >= *fullscreen.Deadline()) {
      GiveUp();
      return;
    }
    const FullscreenSwitch::Step step = fullscreen.Look(arrived, now);
    if (!step.settled) return;
    // SDL takes the window manager's answers in now (they came before the server's reply to Arrived), so
    // that it knows the window's place before another change.
    SDL_PumpEvents();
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
    Start(step.start);
  }

  // Fullscreen asked for and never come (no window manager, or one that does not answer): the window stays
  // as it was, and the next toggle asks for it again. (Leaving that does not come is finished by the settle,
  // which puts the window back at its size and place.)
  void GiveUp() {
    fullscreen.Refused();
    SDL_SetWindowFullscreen(window, 0);
    // SDL counted the window as covering the screen from the moment it asked; it gets its own size back.
    SDL_SetWindowSize(window, windowedW, windowedH);
    wholeStale = true;
  }

  void Start(FullscreenSwitch::Change change) {
    if (change == FullscreenSwitch::Change::None) return;
    const bool entering = change == FullscreenSwitch::Change::Enter;
    if (entering) {
      SDL_GetWindowPosition(window, &windowedX, &windowedY);
      SDL_GetWindowSize(window, &windowedW, &windowedH);
    }
    if (SDL_SetWindowFullscreen(window, entering ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      fullscreen.Refused();
      return;
    }
    wholeStale = true;
  }

  // Whether the window is as the change on its way asked: by the window system's own word where it can be
  // asked (X11: SDL counts the window as covering the screen the moment it asks), else by SDL's.
  bool Arrived() const {
    const bool entering = fullscreen.Fullscreen();
    int w = windowedW;
    int h = windowedH;
    SDL_Rect bounds;
    if (entering) {
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) return false;
      w = bounds.w;
      h = bounds.h;
    }
    if (const auto state = ReadSystemWindowState(window))
      return state->fullscreen == entering && state->w == w && state->h == h;
    int nowW = 0;
    int nowH = 0;
    SDL_GetWindowSize(window, &nowW, &nowH);
    const bool flagged = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    return flagged == entering && nowW == w && nowH == h;
  }

  FullscreenSwitch fullscreen;
  // The whole picture is to be shown again (the window changed between fullscreen and its own size).
  bool& wholeStale;
  int windowedX = 0;
  int windowedY = 0;
  int windowedW = 0;
  int windowedH = 0;
};

MainWindow::MainWindow() : s_(std::make_unique<State>(refreshNs_, wholeStale_)) {}

MainWindow::~MainWindow() = default;

void* MainWindow::Handle() const {
  return s_->window;
}

bool MainWindow::Open(const MainWindowSetup& setup) {
  return s_->Open(setup);
}

void MainWindow::Present(const Framebuffer& from, PictureRect changed) {
  s_->Present(from, changed);
}

PictureRect MainWindow::AreaOf(const ExposedRectangle& r) const {
  return WindowAreaToPicture(s_->Sizes(), r.x, r.y, r.width, r.height);
}

bool MainWindow::HasBars() const {
  const WindowOutput sizes = s_->Sizes();
  return OutputHasBars(sizes.outW, sizes.outH);
}

void MainWindow::Exposed() {
  if (HasBars()) MarkWholeStale();
}

void MainWindow::TakeKeyboardIfNowhere() {
  if (KeyboardFocusIsNowhere(s_->window)) SDL_SetWindowInputFocus(s_->window);
}

std::optional<PicturePoint> MainWindow::MapToArea(int x, int y) const {
  return WindowToPicture(s_->Sizes(), x, y);
}

void MainWindow::ToggleFullscreen(std::int64_t now) {
  s_->ToggleFullscreen(now);
}

void MainWindow::SettleFullscreen(std::int64_t now) {
  s_->SettleFullscreen(now);
}

std::optional<std::int64_t> MainWindow::FullscreenDeadline() const {
  return s_->fullscreen.Deadline();
}
