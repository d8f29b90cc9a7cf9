// A window manager that says it supports fullscreen and answers a change of it late, in part, or never, as
// slow or careless window managers do; it maps, moves and sizes windows as their clients ask, and draws no
// frames.
//
//   lazy_window_manager late MS       each fullscreen change carried out whole MS after it was asked
//   lazy_window_manager never         no fullscreen change is ever carried out
//   lazy_window_manager flag-first MS the flag at once, the window's size only MS later (leaving, at (0, 0))
//   lazy_window_manager no-restore    at once, but leaving puts back only the size, the window at (0, 0)
//
// It prints "managing" on stdout once it has the screen, keeps the count of the steps it still has to carry
// out in the root window's LAZY_WM_PENDING (so that a test can wait until it has done all), and runs until
// killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

bool refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;  // a client's window gone before its request was carried out
}

struct Place {
  int x, y, w, h;
};

// A step of a change still to be carried out: at `when`, flag (or unflag) the window, size it, or both.
struct Step {
  Clock::time_point when;
  Window window;
  bool enter;
  bool flag;
  bool size;
};

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  const int delayMs = argc > 2 ? std::atoi(argv[2]) : 0;
  const bool late = std::strcmp(mode, "late") == 0;
  const bool never = std::strcmp(mode, "never") == 0;
  const bool flagFirst = std::strcmp(mode, "flag-first") == 0;
  const bool noRestore = std::strcmp(mode, "no-restore") == 0;
  if (!late && !never && !flagFirst && !noRestore) {
    std::fprintf(stderr, "usage: lazy_window_manager late MS | never | flag-first MS | no-restore\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "lazy_window_manager: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XSetErrorHandler(NoteRefusal);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  if (refused) {
    std::fprintf(stderr, "lazy_window_manager: another window manager has the screen\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom list[] = {wmState, fullscreen, check};
  XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(list), 3);
  const Window checkWindow = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  for (const Window w : {root, checkWindow})
    XChangeProperty(display, w, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&checkWindow), 1);
  XChangeProperty(display, checkWindow, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("lazy"), 4);
  XSync(display, False);
  std::printf("managing\n");
  std::fflush(stdout);

  std::map<Window, Place> before;  // where each window was before it went to the whole screen
  std::deque<Step> steps;
  const int screenW = DisplayWidth(display, screen);
  const int screenH = DisplayHeight(display, screen);
  const auto carryOut = [&](const Step& s) {
    if (s.flag) {
      if (s.enter)
        XChangeProperty(display, s.window, wmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreen), 1);
      else
        XDeleteProperty(display, s.window, wmState);
    }
    if (s.size) {
      if (s.enter) {
        XMoveResizeWindow(display, s.window, 0, 0, static_cast<unsigned>(screenW), static_cast<unsigned>(screenH));
      } else if (const auto it = before.find(s.window); it != before.end()) {
        if (noRestore || flagFirst)  // the size put back, at the screen's corner
          XMoveResizeWindow(display, s.window, 0, 0, static_cast<unsigned>(it->second.w),
                            static_cast<unsigned>(it->second.h));
        else
          XMoveResizeWindow(display, s.window, it->second.x, it->second.y, static_cast<unsigned>(it->second.w),
                            static_cast<unsigned>(it->second.h));
      }
    }
    XFlush(display);
  };

  const Atom pendingAtom = XInternAtom(display, "LAZY_WM_PENDING", False);
  long pendingShown = -1;
  const auto showPending = [&] {
    const long pending = static_cast<long>(steps.size());
    if (pending == pendingShown) return;
    XChangeProperty(display, root, pendingAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pending), 1);
    XFlush(display);
    pendingShown = pending;
  };
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (!steps.empty() && steps.front().when <= Clock::now()) {
      carryOut(steps.front());
      steps.pop_front();
    }
    showPending();
    if (XPending(display) == 0) {
      int timeout = -1;
      if (!steps.empty())
        timeout = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(steps.front().when - Clock::now()).count() + 1);
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, timeout);
      if (XPending(display) == 0) continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapRequest) {
      XMapWindow(display, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &changes);
    } else if (e.type == ClientMessage && e.xclient.message_type == wmState && !never) {
      const XClientMessageEvent& m = e.xclient;
      if (static_cast<Atom>(m.data.l[1]) != fullscreen && static_cast<Atom>(m.data.l[2]) != fullscreen) continue;
      Atom* atoms = nullptr;
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long rest = 0;
      bool flagged = false;
      if (XGetWindowProperty(display, m.window, wmState, 0, 16, False, XA_ATOM, &type, &format, &count, &rest,
                             reinterpret_cast<unsigned char**>(&atoms)) == Success &&
          atoms) {
        flagged = count > 0 && atoms[0] == fullscreen;
        XFree(atoms);
      }
      // Queued changes count: the window is as the last one queued leaves it.
      for (const Step& s : steps)
        if (s.window == m.window && s.flag) flagged = s.enter;
      const bool enter = m.data.l[0] == 1 || (m.data.l[0] == 2 && !flagged);
      if (enter) {
        XWindowAttributes a;
        Window child = None;
        int x = 0;
        int y = 0;
        if (XGetWindowAttributes(display, m.window, &a) != 0 &&
            XTranslateCoordinates(display, m.window, root, 0, 0, &x, &y, &child))
          before[m.window] = {x, y, a.width, a.height};
      }
      const Clock::time_point now = Clock::now();
      const auto later = now + std::chrono::milliseconds(delayMs);
      if (late) {
        steps.push_back({later, m.window, enter, true, true});
      } else if (flagFirst) {
        carryOut({now, m.window, enter, true, false});
        steps.push_back({later, m.window, enter, false, true});
      } else {
        carryOut({now, m.window, enter, true, true});
      }
    }
  }
}
