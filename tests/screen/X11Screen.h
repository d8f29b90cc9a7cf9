// The game's window on an X display, for the checker: its drawing area read back from the screen as a person
// sees it, and keys and clicks sent to it as the window system delivers them.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/Framebuffer.h"
#include "support/PictureFile.h"

class X11Screen {
 public:
  // Opens the display of $DISPLAY; throws std::runtime_error when it cannot. With a window, the drawing area
  // is that window's inside wherever it is; without one (window 0), it is the 500 x 550 rectangle at (x, y)
  // of the screen, drawn at `scale` screen pixels a pixel.
  X11Screen(unsigned long window, int x, int y, int scale);
  ~X11Screen();
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  // The drawing area as the screen shows it now; false (with `why`) when it cannot be read at this moment
  // (the window gone or moving, the area not wholly on the screen).
  bool Capture(Framebuffer& area, std::string& why);
  // From now on a drawing area partly off the screen (a window above its top) is read where it is on it, and
  // is black where it is not.
  void ClipToScreen() { clip_ = true; }
  // The screen's size in pixels.
  void Size(int& w, int& h) const;
  // The whole screen as it shows now; false (with `why`) when it cannot be read at this moment.
  bool CaptureScreen(Image& image, std::string& why);
  // The whole inside of the window (another than the game's: a message box) as the screen shows it now; false
  // (with `why`) when it cannot be read at this moment.
  bool CaptureWindow(Image& picture, std::string& why);
  // The window's _NET_WM_ICON property, as the values of its CARDINALs; false (with `why`) when the window
  // cannot be found or has no such property yet.
  bool IconProperty(std::vector<unsigned long>& values, std::string& why);
  // A key of the script's names pressed and released, as key events of the window's own.
  void Key(const std::string& name);
  // The pointer moved to (x, y) of the drawing area and the button pressed and released there.
  void Click(int x, int y, const std::string& button);

 private:
  bool Origin(int& x, int& y, std::string& why);
  // The screen's pixels of the rectangle, as 0xRRGGBB; false (with `why`) when the server refuses it.
  bool Read(int x, int y, int w, int h, Image& image, std::string& why);
  struct _XDisplay* display_ = nullptr;
  unsigned long window_;
  int x_;
  int y_;
  int scale_;
  bool clip_ = false;
};
