// Exposed rectangles read from X11's Expose events, which SDL passes on as the window system's own events.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/window/ExposedArea.h"
#include "platform/window/SystemWindowX11.h"

bool ExposedArea::Listen(void* window) {
  // Cleared first, so that RectangleOf tells nothing when the new window has no X11 handle.
  listening_ = false;
  if (const auto system = SystemWindowOf(window)) {
    systemWindow_ = static_cast<std::uintptr_t>(system->window);
    // SDL keeps these events off by default; without this no Expose would reach RectangleOf.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    listening_ = true;
  }
  return listening_;
}

std::optional<ExposedRectangle> ExposedArea::RectangleOf(const void* record) const {
  const auto& event = *static_cast<const SDL_Event*>(record);
  if (!listening_ || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return std::nullopt;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != Expose) return std::nullopt;
  const XExposeEvent& expose = message.msg.x11.event.xexpose;
  // Other windows of the program, such as the error box, get Expose events too.
  if (static_cast<std::uintptr_t>(expose.window) != systemWindow_) return std::nullopt;
  // X11 counts down the rectangles still to come: 0 on the last one lets Add close the burst.
  return ExposedRectangle{expose.x, expose.y, expose.width, expose.height, expose.count};
}
