// Where SDL keeps the X display and window of its window.
#include "platform/window/SystemWindowX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

std::optional<SystemWindowX11> SystemWindowOf(void* handle) {
  auto* window = static_cast<SDL_Window*>(handle);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return SystemWindowX11{info.info.x11.display, info.info.x11.window};
}
