// SDL events made as the window system delivers them, and put on SDL's queue, for the tests of the real
// message loop (tests/platform/window/, the soak). Header only: the programs that use it link SDL themselves.
#pragma once

#include <SDL.h>

// A key press; `window` is the SDL id of the window it is for (0: none named).
inline SDL_Event KeyDownEvent(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

// A mouse button pressed at (x, y) in the window's coordinates.
inline SDL_Event ButtonDownEvent(Uint8 button, int x, int y, Uint8 clicks = 1, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = window;
  e.button.button = button;
  e.button.state = SDL_PRESSED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A change of the window (SDL_WINDOWEVENT_EXPOSED, _SHOWN and the like).
inline SDL_Event WindowEvent(Uint8 which, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = which;
  return e;
}

// The request to end the program.
inline SDL_Event QuitEvent() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// Puts the event on SDL's queue (from any thread); false, with SDL_GetError() saying why, when it is not
// there.
inline bool Push(SDL_Event e) {
  return SDL_PushEvent(&e) == 1;
}
