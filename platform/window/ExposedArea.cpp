// Exposed rectangles read from X11's Expose events, gathered into repaints of exactly those rectangles.
#include "platform/window/ExposedArea.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <utility>

// Turns X11 expose records into lists of picture rectangles to repaint. Listen has to succeed
// first, because RectangleOf answers nothing until the window's X11 id is stored. The rectangles
// of a burst then go through Add one by one, and WindowExposed hands over what is still gathered;
// received_ and open_ carry the burst's state between these calls.
bool ExposedArea::Listen(void* window) {
  listening_ = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    systemWindow_ = static_cast<std::uintptr_t>(info.info.x11.window);
    // SDL leaves these events off by default, and RectangleOf lives on them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    listening_ = true;
  }
#else
  (void)window;
#endif
  return listening_;
}

std::optional<ExposedRectangle> ExposedArea::RectangleOf(const void* record) const {
  const auto& event = *static_cast<const SDL_Event*>(record);
  if (!listening_ || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return std::nullopt;
#if defined(SDL_VIDEO_DRIVER_X11)
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != Expose) return std::nullopt;
  const XExposeEvent& expose = message.msg.x11.event.xexpose;
  if (static_cast<std::uintptr_t>(expose.window) != systemWindow_) return std::nullopt;
  return ExposedRectangle{expose.x, expose.y, expose.width, expose.height, expose.count};
#else
  return std::nullopt;
#endif
}

std::optional<std::vector<PictureRect>> ExposedArea::Add(const PictureRect& part, int more) {
  if (const PictureRect inside = Framebuffer::Clip(part); !inside.Empty()) parts_.push_back(inside);
  // Set even when clipping left nothing, so a burst wholly outside the picture ends in an empty
  // list, not a whole repaint.
  received_ = true;
  open_ = more > 0;
  if (parts_.size() < kMostParts) return std::nullopt;
  return std::exchange(parts_, {});
}

std::optional<std::vector<PictureRect>> ExposedArea::WindowExposed() {
  if (open_) return std::nullopt;
  if (!received_) return std::vector<PictureRect>{Framebuffer::kWhole};
  received_ = false;
  return std::exchange(parts_, {});
}
