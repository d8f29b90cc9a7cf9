// The parts of the window the window system asks to repaint, gathered burst by burst (platform-internal).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drawing/Framebuffer.h"

// One exposed rectangle in window pixels, and how many more rectangles of the same burst follow it.
struct ExposedRectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int more = 0;
};

// The window system tells the exposed rectangles of a burst one by one (on X11, through the window system's
// own events passed on by the loop) and then that the window was exposed (a window event that comes after
// each rectangle). A window system that tells no rectangles exposes the whole area.
class ExposedArea {
 public:
  // Asks for the window system's own events of the window (the loop's window handle), where they carry
  // exposed rectangles (X11). False where no rectangles will come.
  bool Listen(void* window);
  // The rectangle that a window system event (the loop's event record) exposes of the window listened to.
  std::optional<ExposedRectangle> RectangleOf(const void* event) const;

  // One rectangle of a burst, already in drawing-area pixels; `more` as the window system counts. When
  // kMostParts are gathered, they are handed back to be repainted now, and the burst goes on gathering: a
  // burst of any number of rectangles repaints exactly them, kMostParts at a time.
  [[nodiscard]] std::optional<std::vector<PictureRect>> Add(const PictureRect& part, int more);
  // The window was exposed: the parts to repaint now (possibly none), or nothing while the burst is still
  // coming in (its last rectangle brings one more such notice).
  std::optional<std::vector<PictureRect>> WindowExposed();

  // The most rectangles kept before they are repainted.
  static constexpr std::size_t kMostParts = 16;

 private:
  std::uintptr_t systemWindow_ = 0;
  bool listening_ = false;
  bool received_ = false;  // a rectangle of the current burst came
  bool open_ = false;      // and more are announced
  std::vector<PictureRect> parts_;
};
