// The X server's answer on a window's size and its window manager's fullscreen flag (_NET_WM_STATE), and its
// notice that a window was destroyed.
#include "platform/window/SystemWindowState.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/SystemWindowX11.h"

// Puts questions to the X server through the display and window SDL holds, and matches SDL's raw X
// events against that window. Each path first goes through SystemWindowOf, so a window without X11
// ends in none or false before any Xlib call. Property replies are allocated by Xlib and released
// here once read.
std::optional<SystemWindowState> ReadSystemWindowState(void* handle) {
  const auto system = SystemWindowOf(handle);
  if (!system) return std::nullopt;
  Display* display = system->display;
  const Window xwindow = system->window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return std::nullopt;
  SystemWindowState state{attributes.width, attributes.height, false};
  const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  // A window without the property still gives Success, with null data, and then counts as not
  // fullscreen. The 64 is in 32-bit units, so up to 64 atoms are read.
  if (XGetWindowProperty(display, xwindow, wmState, 0, 64, False, XA_ATOM, &type, &format, &count, &rest,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);  // Xlib hands 32-bit items as longs
      for (unsigned long i = 0; i < count; ++i) state.fullscreen = state.fullscreen || atoms[i] == fullscreen;
    }
    XFree(data);
  }
  return state;
}

namespace {
// The X11 event of the window system's own event record when it is of `type` and about `window`.
bool IsEventOfWindow(const void* record, void* handle, int type) {
  const auto& event = *static_cast<const SDL_Event*>(record);
  if (!handle || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  // The subsystem is tested first because the message is a union: its x11 part means something
  // only for X11.
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != type) return false;
  const auto system = SystemWindowOf(handle);
  if (!system) return false;
  const XEvent& x = message.msg.x11.event;
  // In a destroy notice this field is the window destroyed; its `event` field is the one the
  // notice was reported to.
  return x.xdestroywindow.window == system->window;
}
}  // namespace

bool TellsWindowDestroyed(const void* event, void* window) {
  return IsEventOfWindow(event, window, DestroyNotify);
}

bool KeyboardFocusIsNowhere(void* handle) {
  const auto system = SystemWindowOf(handle);
  if (!system) return false;
  Display* display = system->display;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // PointerRoot also counts as focus here, since keys then follow the pointer.
  if (focus != None) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  const bool manager = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &rest, &data) == Success &&
                       data && count > 0;
  // Xlib can return a buffer even with zero items, so it is freed whatever the answer.
  if (data) XFree(data);
  return !manager;
}
