// Presses a key many times over, faster than a person or xdotool can: press_keys WINDOW-ID KEYSYM COUNT GAP-US
// sends COUNT presses and releases of KEYSYM (an X keysym name, F11 say) to the window, one press every
// GAP-US microseconds, as key events of the window's own (as xdotool key --window sends them). Each release
// comes right after its press, and every event carries the time it was sent: SDL takes a release and a
// press of the same key less than 2 ms apart for the key's own repeat, so a gap of 3000 us or more makes
// every press a press of its own.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void SleepUntilUs(long long when) {
  timespec at{static_cast<time_t>(when / 1'000'000), static_cast<long>(when % 1'000'000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: press_keys WINDOW-ID KEYSYM COUNT GAP-US\n");
    return 2;
  }
  const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const KeySym keysym = XStringToKeysym(argv[2]);
  const long count = std::strtol(argv[3], nullptr, 10);
  const long gapUs = std::strtol(argv[4], nullptr, 10);
  if (keysym == NoSymbol || count < 1 || gapUs < 1) {
    std::fprintf(stderr, "press_keys: no such key, or a count or gap below 1\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "press_keys: cannot open the display\n");
    return 1;
  }
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) {
    std::fprintf(stderr, "press_keys: the keyboard has no key for %s\n", argv[2]);
    return 1;
  }
  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.subwindow = None;
  key.same_screen = True;
  key.keycode = code;
  const long long start = NowUs();
  bool sent = true;
  for (long i = 0; i < count && sent; ++i) {
    const long long pressAt = start + i * gapUs;
    SleepUntilUs(pressAt);
    key.type = KeyPress;
    key.time = static_cast<Time>(pressAt / 1000);
    sent = XSendEvent(display, window, True, KeyPressMask, &event) != 0;
    key.type = KeyRelease;
    sent = sent && XSendEvent(display, window, True, KeyReleaseMask, &event) != 0;
    XFlush(display);
  }
  XSync(display, False);
  const long long took = NowUs() - start;
  XCloseDisplay(display);
  if (!sent) {
    std::fprintf(stderr, "press_keys: the X server refused an event\n");
    return 1;
  }
  std::printf("%ld presses in %lld us\n", count, took);
  return 0;
}
