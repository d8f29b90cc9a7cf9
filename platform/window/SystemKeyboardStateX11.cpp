// The X server's own word on which of the error box's close keys are down (XQueryKeymap).
#include "platform/window/SystemKeyboardState.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/window/SystemWindowX11.h"

#include <utility>

// Takes one snapshot of the X server's keyboard and looks up four keys in it, translating X key
// symbols to SDL key codes. An empty list means none is down; no list means X could not be asked.
std::optional<std::vector<std::int32_t>> CloseKeysDownInWindowSystem(void* handle) {
  const auto system = SystemWindowOf(handle);
  if (!system) return std::nullopt;
  Display* display = system->display;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  constexpr std::pair<SDL_Keycode, KeySym> kCloseKeys[] = {{SDLK_RETURN, XK_Return},
                                                           {SDLK_KP_ENTER, XK_KP_Enter},
                                                           {SDLK_SPACE, XK_space},
                                                           {SDLK_ESCAPE, XK_Escape}};
  std::vector<std::int32_t> down;
  for (const auto& [key, symbol] : kCloseKeys) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    // One bit per keycode: 36 is byte 4, bit 4. Code 0 means no key carries the symbol.
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) down.push_back(key);
  }
  return down;
}
