// The main form's window on screen: opening it, its two ways of showing the picture, fullscreen, and where
// window points fall in the picture (platform-internal: only the loop uses it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/drawing/Framebuffer.h"
#include "platform/window/ExposedArea.h"
#include "platform/window/ViewScale.h"

// What the window opens with: the form's caption, place and size, the picture it shows and the icon.
struct MainWindowSetup {
  std::string caption;
  std::string title;  // the program's name, which begins what the window says on stderr
  int left = 0;       // the outer frame's place
  int top = 0;
  int width = 0;  // the drawing area's size, before the screen's whole scale
  int height = 0;
  const Framebuffer* picture = nullptr;  // the picture Present is given; it must outlive the window
  std::span<const std::uint32_t> icon;   // iconSize x iconSize pixels, 0xAARRGGBB, row by row from the top
  int iconSize = 0;                      // 0 for no icon
};

// Neither copied nor moved: the state behind the pointer refers to the members kept here.
class MainWindow {
 public:
  MainWindow();
  ~MainWindow();

  // Called once, before anything else, with the video started: creates the window at the setup's caption,
  // place and size (times the screen's whole scale), with the icon when iconSize > 0, and shows it. False
  // when the window system refuses (its reason is then SDL's error text).
  bool Open(const MainWindowSetup& setup);

  // The window system's handle of the window, for ExposedArea::Listen; null before Open.
  void* Handle() const;

  // Called by the loop at most once a refresh with the picture the window opened for (or, whole, a copy of it
  // with the platform's panel over it): shows it, trusting that what lies outside `changed` is already on
  // screen as it is (unless the whole window is stale).
  void Present(const Framebuffer& from, PictureRect changed);

  // Time between two refreshes of the screen the window opened on (60 Hz when it does not say).
  std::int64_t RefreshNs() const { return refreshNs_; }

  // A rectangle of window units as the drawing-area pixels it shows, rounded outwards; none of the bars.
  PictureRect AreaOf(const ExposedRectangle& r) const;
  // Whether the output shows bars beside the picture (fullscreen, or a window larger than its scale).
  bool HasBars() const;
  // A window position (window units) in drawing-area pixels; none on the bars around the picture.
  std::optional<PicturePoint> MapToArea(int x, int y) const;

  // On F11 or Alt+Enter at `now`: between the window as the game opens it and the whole screen; the window
  // comes back at its size and place, and the next present shows the whole picture. One change at a time:
  // a press while the window manager has not yet answered the change before is carried out once it has.
  void ToggleFullscreen(std::int64_t now);
  // Called by the loop once it has taken every event there was: a fullscreen change that has arrived (or
  // waited too long) lets the next one start. Does nothing while none is on its way.
  void SettleFullscreen(std::int64_t now);
  // When SettleFullscreen is next due even without an event; none while no change is on its way.
  std::optional<std::int64_t> FullscreenDeadline() const;

  // Called when the window system exposed the window: with bars beside the picture, which are no part of
  // it, the whole output is shown again at the next present.
  void Exposed();
  // Called when the window system exposed the window outside an error box, as it does once the window is
  // mapped again after another program unmapped or reparented it: with no window manager, it takes the
  // keyboard focus when no window has it, so that keys reach the game again.
  void TakeKeyboardIfNowhere();

  // The whole output is to be shown again at the next present (resized, exposed bars); cleared by Present.
  void MarkWholeStale() { wholeStale_ = true; }
  bool WholeStale() const { return wholeStale_; }

 private:
  // Read by the loop at every pass, so kept here rather than behind the pointer; the state refers to them.
  bool wholeStale_ = false;
  std::int64_t refreshNs_ = 1'000'000'000 / 60;
  struct State;
  std::unique_ptr<State> s_;
};
