// The message loop that drives the main window: the due timers, the present, the wait, then each event.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/LoopWatcher.h"
#include "platform/app/TApplication.h"
#include "platform/app/TForm.h"
#include "platform/app/TTimer.h"
#include "platform/base/FineSleep.h"
#include "platform/base/SystemMessages.h"
#include "platform/controls/Gamepad.h"
#include "platform/controls/KeyMap.h"
#include "platform/drawing/TextPanel.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/window/ErrorBox.h"
#include "platform/window/ExposedArea.h"
#include "platform/window/MainWindow.h"
#include "platform/window/SystemWindowState.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/ViewScale.h"

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// SDL waits in whole milliseconds and may wake up to one early or late: it waits only until this long
// before a deadline, and a plain sleep, exact to well under a millisecond, covers the rest.
constexpr std::int64_t kFineWaitNs = 2 * kNsPerMs;
// The dummy and offscreen drivers have nothing to wait on, and SDL's wait polls every millisecond there:
// the loop sleeps instead, looking for events (a quit request, events sent by other threads) this often.
constexpr std::int64_t kHeadlessPollNs = 10 * kNsPerMs;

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

// ---- Measurement hooks ----
// Two ways for benchmarks and start-up measurements to watch the loop; the game itself uses neither.
//  - ORVEX_EXIT_AFTER_FIRST_FRAME=1 ends the loop once the first frame is on screen, after writing the
//    steady clock's time of that moment to stderr ("<title>: first frame presented at monotonic N ns").
//  - PresentCount() counts the frames put on screen, for another thread to read while the loop runs.
struct TApplication::MeasurementHooks {
  TApplication& app;
  const bool exitAfterFirstFrame = [] {
    const char* exitRequest = std::getenv("ORVEX_EXIT_AFTER_FIRST_FRAME");
    return exitRequest && std::string(exitRequest) == "1";
  }();

  // Called right after each frame is on screen; true when the loop is to end now.
  bool FramePresented() {
    app.presents_.fetch_add(1, std::memory_order_relaxed);
    if (!exitAfterFirstFrame) return false;
    std::fprintf(stderr, "%s: first frame presented at monotonic %lld ns\n", app.Title.c_str(),
                 static_cast<long long>(app.clock_->NowNs()));
    return true;
  }
};

// ---- The message loop ----
// What the loop keeps while it runs, and its steps in the order Run takes them: the due timers, the
// present, the next deadline, then each event that came by it.
struct TApplication::Loop {
  TApplication& app;
  TForm& form;
  MainWindow window;
  // A repaint covers only what the window system exposed, where it says what that is.
  ExposedArea exposed;
  bool exposesTold = false;
  // Pads start after the first frame is on screen, so that looking for them never delays the window.
  Gamepads gamepads;
  bool padsAsked = false;
  MeasurementHooks hooks{app};
  const bool headless = IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  std::int64_t nextPresentNs = 0;
  // Whether the watcher's panel is on screen over the picture.
  bool panelShown = false;

  Loop(TApplication& application, TForm& mainForm) : app(application), form(mainForm) {}

  // Opens the window and asks for its exposed rectangles; false when the window system refuses.
  bool Open() {
    const MainWindowSetup setup{.caption = form.Caption,
                                .title = app.Title,
                                .left = form.Left,
                                .top = form.Top,
                                .width = form.ClientWidth,
                                .height = form.ClientHeight,
                                .picture = &form.Picture(),
                                .icon = app.icon_,
                                .iconSize = app.iconSize_};
    if (!window.Open(setup)) return false;
    exposesTold = exposed.Listen(window.Handle());
    return true;
  }

  // The first paint: where the window system tells the exposed parts (X11), it is the first expose, which
  // mapping the window always brings; elsewhere it is made at once. Both would paint twice, which shows
  // where one paint does not (a failed start-up leaves the window's font black, and the paint yellow).
  void FirstPaint() {
    if (!exposesTold && !Driven()) Guarded([&] { form.Repaint(); });
  }

  // Whether a watcher drives the form (a replay): the player's input and the exposes then repaint nothing.
  static bool Driven() {
    LoopWatcher* watcher = WatchingLoop();
    return watcher && watcher->DrivesForm();
  }
  // An exposed part: repainted by the form, or, while a watcher drives it, shown again as the picture is.
  template <class Parts>
  void RepaintExposed(const Parts& parts) {
    if (Driven()) {
      window.MarkWholeStale();
      return;
    }
    Guarded([&] { form.Repaint(parts); });
  }

  // Every handler runs to its end; an error that leaves one is shown and the game goes on.
  template <class Handler>
  void Guarded(Handler&& handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      app.ShowException(error);
    }
  }

  // Runs every timer whose tick is due, until one of them ends the application.
  void RunDueTimers() {
    const std::int64_t now = app.clock_->NowNs();
    for (TTimer* timer : form.Timers()) {
      if (app.terminated_) break;
      Guarded([&] { timer->RunDue(now); });
    }
  }

  // Puts what changed of the picture on screen, at most once a refresh; true when the loop is to end now.
  bool PresentIfDue() {
    const std::int64_t now = app.clock_->NowNs();
    PictureRect changed = form.Picture().Unshown();
    if (window.WholeStale()) changed = {0, 0, Framebuffer::kWidth, Framebuffer::kHeight};
    if (changed.Empty() || now < nextPresentNs) return false;
    if (LoopWatcher* watcher = WatchingLoop()) {
      if (const auto* rows = watcher->Panel()) {
        // the panel over the picture as it is now; the picture itself stays the game's
        Framebuffer shown = form.Picture();
        DrawTextPanel(shown, TextRenderer::Shared(), *rows);
        window.Present(shown, Framebuffer::kWhole);
        panelShown = true;
      } else if (panelShown) {
        window.Present(form.Picture(), Framebuffer::kWhole);
        panelShown = false;
      } else {
        window.Present(form.Picture(), changed);
      }
    } else {
      window.Present(form.Picture(), changed);
    }
    form.PictureShown();
    nextPresentNs = now + window.RefreshNs();
    if (hooks.FramePresented()) return true;
    if (!padsAsked) {
      gamepads.Start();
      padsAsked = true;
    }
    return false;
  }

  // When the loop must wake up even without an event: the first timer due, the next present of a picture
  // not yet on screen, the next reading of the pads, a fullscreen change given up waiting for; kNever for
  // none.
  std::int64_t NextDeadline() {
    std::int64_t deadline = kNever;
    LoopWatcher* watcher = WatchingLoop();
    if (watcher && watcher->Busy()) return 0;
    if (!watcher || watcher->TickMayRun())
      for (TTimer* timer : form.Timers())
        if (const auto due = timer->NextDueNs()) deadline = std::min(deadline, *due);
    if (!form.Picture().Unshown().Empty() || window.WholeStale())
      deadline = std::min(deadline, nextPresentNs);
    if (padsAsked) deadline = std::min(deadline, gamepads.PollIfDue(app.clock_->NowNs()));
    if (const auto due = window.FullscreenDeadline()) deadline = std::min(deadline, *due);
    return deadline;
  }

  // Called as an error box comes up, in the middle of the handler that raised it: what that handler has drawn
  // so far goes on screen, as nothing of the game runs again until the box is closed.
  void ShowBeforeBox() {
    PictureRect changed = form.Picture().Unshown();
    if (window.WholeStale()) changed = Framebuffer::kWhole;
    if (changed.Empty()) return;
    window.Present(form.Picture(), changed);
    form.PictureShown();
  }
  // Called by an error box for each event of another window while it is open: the game window's exposed parts
  // are shown from the picture as drawn, as a modal box's owner window is; true when it took the event. No
  // handler runs: the one that raised the box is suspended in the middle of its drawing, with its font.
  bool TakeDuringBox(const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT) {
      EndIfWindowDestroyed(event);
      if (const auto part = exposed.RectangleOf(&event)) {
        if (const auto full = exposed.Add(window.AreaOf(*part), part->more)) ShowDuringBox(*full);
      }
      return true;
    }
    if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_EXPOSED) return false;
    window.Exposed();
    if (const auto part = exposed.WindowExposed()) ShowDuringBox(*part);
    return true;
  }
  void ShowDuringBox(const std::vector<PictureRect>& parts) {
    if (window.WholeStale()) {
      window.Present(form.Picture(), Framebuffer::kWhole);
      return;
    }
    for (const PictureRect& part : parts) window.Present(form.Picture(), part);
  }

  // Called for each of the window system's own events: when another program destroyed the game's window, no
  // one can see or play the game any more, and it ends as it does when its display goes away.
  void EndIfWindowDestroyed(const SDL_Event& event) {
    if (!TellsWindowDestroyed(&event, window.Handle())) return;
    std::fprintf(stderr, "%s: the game's window was destroyed by another program; the game ends.\n",
                 app.Title.c_str());
    std::fflush(stderr);
    std::exit(1);
  }

  // Hands one event to the window, the pads or the form's handlers.
  void Dispatch(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        app.Terminate();
        break;
      case SDL_SYSWMEVENT:
        EndIfWindowDestroyed(event);
        if (const auto part = exposed.RectangleOf(&event)) {
          if (const auto full = exposed.Add(window.AreaOf(*part), part->more)) RepaintExposed(*full);
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (const auto part = exposed.WindowExposed()) RepaintExposed(*part);
          window.Exposed();
          window.TakeKeyboardIfNowhere();
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) app.Terminate();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.MarkWholeStale();
        break;
      case SDL_KEYDOWN:
        if (IsFullscreenToggle(event.key.keysym.sym, event.key.keysym.mod)) {
          if (!event.key.repeat) window.ToggleFullscreen(app.clock_->NowNs());
          break;
        }
        if (const auto key = VirtualKeyOf(event.key.keysym.sym)) {
          if (LoopWatcher* watcher = WatchingLoop(); watcher && watcher->KeyBeyondGame(*key)) {
            window.MarkWholeStale();  // the panel shown or taken away at the next present
            break;
          }
          Guarded([&] { form.KeyDown(*key, ShiftStateOf(event.key.keysym.mod)); });
        }
        break;
      case SDL_MOUSEBUTTONDOWN: {
        const auto button = MouseButtonOf(event.button.button);
        if (!button) break;
        const auto at = window.MapToArea(event.button.x, event.button.y);
        if (!at) break;  // on a bar beside the picture
        TShiftState shift = ShiftStateOf(SDL_GetModState());
        if (event.button.clicks >= 2) shift |= ssDouble;
        if (!Driven()) Guarded([&] { form.MouseDown(*button, shift, at->x, at->y); });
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
          if (!Driven()) Guarded([&] { form.KeyDown(*key, 0); });
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const auto key = gamepads.AxisMoved(event.caxis.which, event.caxis.axis, event.caxis.value))
          if (!Driven()) Guarded([&] { form.KeyDown(*key, 0); });
        break;
      default:
        break;
    }
  }
};

void TApplication::Run() {
  if (!mainForm_ || !videoReady_ || terminated_) return;
  Loop loop(*this, *mainForm_);
  if (!loop.Open()) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", Title.c_str(),
                 Printable(SDL_GetError()).c_str());
    std::exit(1);
  }
  SetErrorBoxOwner(
      {.window = loop.window.Handle(),
       .opening = [&loop] { loop.ShowBeforeBox(); },
       .events =
           [&loop](const void* event) { return loop.TakeDuringBox(*static_cast<const SDL_Event*>(event)); }});
  loop.FirstPaint();
  if (!whenOpen_.empty() && ShowErrorBox(Title, whenOpen_).quitRequested) Terminate();
  while (!terminated_) {
    loop.window.SettleFullscreen(clock_->NowNs());
    if (LoopWatcher* watcher = WatchingLoop()) loop.Guarded([&] { watcher->Idle(); });
    if (terminated_) break;
    loop.RunDueTimers();
    if (terminated_) break;
    if (loop.PresentIfDue()) break;
    SDL_Event event;
    if (!WaitForEvent(event, *clock_, loop.NextDeadline(), loop.headless)) continue;
    loop.Dispatch(event);
    while (!terminated_ && SDL_PollEvent(&event)) loop.Dispatch(event);
  }
  SetErrorBoxOwner({});
  if (LoopWatcher* watcher = WatchingLoop()) watcher->LoopEnded();
}
