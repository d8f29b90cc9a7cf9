// Reads the screen with XGetImage and sends keys as the window's own events and clicks through XTest.
#include "screen/X11Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

namespace {

// Xlib keeps one error handler for the whole process, so the code lands here and not in a screen
// object. The callers set it to 0, make their request, call XSync and only then read it.
int lastError = 0;
// Takes the place of Xlib's default handler, which would end the program on an error such as a
// window that has closed.
int KeepError(Display*, XErrorEvent* e) {
  lastError = e->error_code;
  return 0;
}

KeySym KeySymOf(const std::string& name) {
  static const std::map<std::string, KeySym> keys = {
      {"Space", XK_space},  {"Up", XK_Up},         {"Left", XK_Left},     {"Right", XK_Right},
      {"PageUp", XK_Prior}, {"PageDown", XK_Next}, {"S", XK_s},           {"1", XK_1},
      {"2", XK_2},          {"Esc", XK_Escape},    {"Return", XK_Return}, {"F11", XK_F11}};
  const auto it = keys.find(name);
  if (it == keys.end()) throw std::runtime_error("no such key: " + name);
  return it->second;
}

// The pixel (x, y) of an image read from the screen, as 0xFFRRGGBB.
Pixel PixelOf(XImage* image, int x, int y) {
  // The common 32-bit layout is read straight from the image's memory, which spares a call of
  // XGetPixel for each pixel of a screen. Other layouts take the slower way below.
  if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
      image->blue_mask == 0xFF && image->byte_order == LSBFirst)
    return 0xFF000000u |
           (*reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line + x * 4) &
            0xFFFFFFu);
  const unsigned long p = XGetPixel(image, x, y);
  auto channel = [p](unsigned long mask) {
    // Without this the loop below would never find a set bit and would not end.
    if (mask == 0) return 0ul;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    // Stretches a channel of any width to 0..255. For a 5-bit red with mask F800, shift is 11 and
    // max 31, so 31 gives 255 and 16 gives 131.
    return ((p & mask) >> shift) * 255 / max;
  };
  const unsigned long value =
      (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
  return 0xFF000000u | (static_cast<Pixel>(value) & 0xFFFFFFu);
}

Time NowMs() {
  return static_cast<Time>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

}  // namespace

X11Screen::X11Screen(unsigned long window, int x, int y, int scale)
    : window_(window), x_(x), y_(y), scale_(scale) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
  XSetErrorHandler(KeepError);
}

X11Screen::~X11Screen() {
  XCloseDisplay(display_);
}

// Asks the server anew on each call, so a window that has moved is followed. With a window, its
// own top-left corner replaces x_ and y_; these count only when window_ is 0.
bool X11Screen::Origin(int& x, int& y, std::string& why) {
  x = x_;
  y = y_;
  if (window_ == 0) return true;
  Window child = 0;
  lastError = 0;
  const Bool same =
      XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  // Waits until the server has handled the requests so far, so that an error they caused has
  // reached KeepError before lastError is read.
  XSync(display_, False);
  if (!same || lastError != 0) {
    why = "the window " + std::to_string(window_) + " cannot be found on the display";
    return false;
  }
  return true;
}

bool X11Screen::Capture(Framebuffer& area, std::string& why) {
  int x = 0;
  int y = 0;
  if (!Origin(x, y, why)) return false;
  const int w = Framebuffer::kWidth * scale_;
  const int h = Framebuffer::kHeight * scale_;
  const int screenW = DisplayWidth(display_, DefaultScreen(display_));
  const int screenH = DisplayHeight(display_, DefaultScreen(display_));
  if (clip_) {
    // the part on the screen read, the rest left black
    const int x1 = std::max(x, 0);
    const int y1 = std::max(y, 0);
    // The edges of the part that is on the screen. An area 500 wide at x -20 on a screen 1000 wide
    // gives x1 0 and x2 480.
    const int x2 = std::min(x + w, screenW);
    const int y2 = std::min(y + h, screenH);
    if (x1 >= x2 || y1 >= y2) {
      why = "the drawing area at (" + std::to_string(x) + "," + std::to_string(y) + ") is off the screen";
      return false;
    }
    Image image;
    if (!Read(x1, y1, x2 - x1, y2 - y1, image, why)) return false;
    area = Framebuffer();
    for (int ay = 0; ay < Framebuffer::kHeight; ++ay)
      for (int ax = 0; ax < Framebuffer::kWidth; ++ax) {
        const int sx = x + ax * scale_;
        const int sy = y + ay * scale_;
        // Each picture pixel is taken from the top-left pixel of its scaled square. The image read
        // begins at (x1, y1), hence the subtraction: with x -20 and scale 1, ax 20 is the first
        // column filled, from column 0 of the image.
        if (sx >= x1 && sx < x2 && sy >= y1 && sy < y2) area.Set(ax, ay, image.At(sx - x1, sy - y1));
      }
    return true;
  }
  // XGetImage fails for a rectangle that reaches past the screen, so this is ruled out first, with
  // a reason that names the place.
  if (x < 0 || y < 0 || x + w > screenW || y + h > screenH) {
    why = "the drawing area at (" + std::to_string(x) + "," + std::to_string(y) + ") is not wholly on the " +
          std::to_string(screenW) + " x " + std::to_string(screenH) + " screen";
    return false;
  }
  Image image;
  if (!Read(x, y, w, h, image, why)) return false;
  for (int ay = 0; ay < Framebuffer::kHeight; ++ay)
    for (int ax = 0; ax < Framebuffer::kWidth; ++ax) area.Set(ax, ay, image.At(ax * scale_, ay * scale_));
  return true;
}

void X11Screen::Size(int& w, int& h) const {
  w = DisplayWidth(display_, DefaultScreen(display_));
  h = DisplayHeight(display_, DefaultScreen(display_));
}

bool X11Screen::CaptureScreen(Image& image, std::string& why) {
  int w = 0;
  int h = 0;
  Size(w, h);
  return Read(0, 0, w, h, image, why);
}

bool X11Screen::CaptureWindow(Image& picture, std::string& why) {
  int x = 0;
  int y = 0;
  // A missing window ID is thrown as the caller's mistake; a window that cannot be read now gives
  // false and a reason in `why`.
  if (window_ == 0) throw std::runtime_error("a window's picture needs the window (--window ID)");
  if (!Origin(x, y, why)) return false;
  XWindowAttributes attributes{};
  lastError = 0;
  const Status known = XGetWindowAttributes(display_, window_, &attributes);
  XSync(display_, False);
  if (!known || lastError != 0) {
    why = "the window " + std::to_string(window_) + " cannot be found on the display";
    return false;
  }
  int screenW = 0;
  int screenH = 0;
  Size(screenW, screenH);
  // IsViewable means that the window and all its ancestors are mapped. The pixels are read from
  // the root window, so whatever covers the window is in the picture too.
  if (attributes.map_state != IsViewable || x < 0 || y < 0 || x + attributes.width > screenW ||
      y + attributes.height > screenH) {
    why = "the window " + std::to_string(window_) + " is not shown wholly on the screen";
    return false;
  }
  return Read(x, y, attributes.width, attributes.height, picture, why);
}

// Collects the property in pieces of at most 65536 values, until the server reports no bytes left
// after the piece. The result is the flat list that IconsOfProperty takes apart.
bool X11Screen::IconProperty(std::vector<unsigned long>& values, std::string& why) {
  if (window_ == 0) throw std::runtime_error("a window's icon needs the window (--window ID)");
  values.clear();
  const Atom property = XInternAtom(display_, "_NET_WM_ICON", False);
  long offset = 0;
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    lastError = 0;
    const int status = XGetWindowProperty(display_, window_, property, offset, 65536, False, XA_CARDINAL,
                                          &type, &format, &count, &after, &data);
    XSync(display_, False);
    if (status != Success || lastError != 0) {
      if (data) XFree(data);
      why = "the window " + std::to_string(window_) + " cannot be found on the display";
      return false;
    }
    // Asking for a property the window lacks is no error in X: the call succeeds with type None
    // and format 0, so it has to be caught here.
    if (type != XA_CARDINAL || format != 32) {
      if (data) XFree(data);
      why = "the window " + std::to_string(window_) + " has no _NET_WM_ICON yet";
      return false;
    }
    // Xlib gives a property of format 32 as longs, whatever their size.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.insert(values.end(), longs, longs + count);
    XFree(data);
    if (after == 0) return true;
    // The offset counts 32-bit units, which for format 32 is the number of values. Of 70000 values
    // the first round brings 65536, and the second starts there and brings the other 4464.
    offset += static_cast<long>(count);
  }
}

// Reads a rectangle of the root window, in screen coordinates, into `out` row by row. On failure
// `out` is left as it was. The XImage belongs to this method and is destroyed on both ways out.
bool X11Screen::Read(int x, int y, int w, int h, Image& out, std::string& why) {
  lastError = 0;
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  XSync(display_, False);
  if (!image || lastError != 0) {
    if (image) XDestroyImage(image);
    why = "the screen could not be read at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int iy = 0; iy < h; ++iy)
    for (int ix = 0; ix < w; ++ix)
      out.pixels[static_cast<std::size_t>(iy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ix)] =
          PixelOf(image, ix, iy);
  XDestroyImage(image);
  return true;
}

// Sends a press and a release straight to the window, so it need not have the keyboard focus. The
// event starts zeroed, so no modifier such as Shift is reported as held.
void X11Screen::Key(const std::string& name) {
  if (window_ == 0) throw std::runtime_error("keys need the window (--window ID)");
  const KeyCode code = XKeysymToKeycode(display_, KeySymOf(name));
  // XKeysymToKeycode gives 0 when the current keyboard mapping has no key for the symbol.
  if (code == 0) throw std::runtime_error("the keyboard has no key for " + name);
  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.display = display_;
  key.window = window_;
  key.root = DefaultRootWindow(display_);
  key.same_screen = True;
  key.keycode = code;
  key.time = NowMs();
  key.type = KeyPress;
  lastError = 0;
  XSendEvent(display_, window_, True, KeyPressMask, &event);
  // The same event is reused for the release; only its type changes, so both carry the same time.
  key.type = KeyRelease;
  XSendEvent(display_, window_, True, KeyReleaseMask, &event);
  XSync(display_, False);
  if (lastError != 0) throw std::runtime_error("the X server refused the key " + name + " for the window");
}

// Moves the display's real pointer and presses there, so the click goes to whatever window lies at
// that point. An unknown button or a window that is not found throws before the pointer moves.
void X11Screen::Click(int x, int y, const std::string& button) {
  const std::map<std::string, unsigned> buttons = {{"left", 1}, {"middle", 2}, {"right", 3}};
  const auto it = buttons.find(button);
  if (it == buttons.end()) throw std::runtime_error("no such button: " + button);
  int ox = 0;
  int oy = 0;
  std::string why;
  if (!Origin(ox, oy, why)) throw std::runtime_error(why);
  // Picture coordinates become screen ones: with the origin at (100,50) and scale 2, (30,40) is
  // clicked at (160,130), the top-left pixel of its square.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), ox + x * scale_, oy + y * scale_, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, it->second, True, CurrentTime);
  XTestFakeButtonEvent(display_, it->second, False, CurrentTime);
  XSync(display_, False);
}
