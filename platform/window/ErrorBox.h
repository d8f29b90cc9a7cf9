// The error box: a small window of the program's own with the message, an error icon and an OK button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How a box ended: closed by the person (OK, Return, Space, Esc, its close button), or by a request to end
// the program (SIGTERM, SIGINT, the session ending), or it could not be shown at all (why says why).
struct ErrorBoxResult {
  bool shown = false;
  bool quitRequested = false;
  std::string why;
};

// Where the box's OK button lies in the box's window, in window units.
struct BoxButton {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What closes the box, read from the events that come while it is up (the loop's event records): Return,
// the keypad's Enter, Space or Esc pressed (not held) after the box came up, whichever window has the keys;
// the left button pressed and released on OK; the box's close button. Nothing else closes it.
class ErrorBoxCloser {
 public:
  // For the box's window (the window system's id), OK at `ok`, put on screen at `shownAt` (milliseconds of
  // the clock that stamps the events).
  ErrorBoxCloser(std::uint32_t window, BoxButton ok, std::uint32_t shownAt)
      : window_(window), ok_(ok), shownAt_(shownAt) {}
  // True when the event closes the box.
  bool Closes(const void* event);

 private:
  bool OnButton(int x, int y) const;
  std::uint32_t window_;
  BoxButton ok_;
  std::uint32_t shownAt_;
  bool pressedOnButton_ = false;  // the left button went down on OK and has not come up yet
};

// Shows the box over the open display and waits, handling no other window's input meanwhile, until it is
// closed. Window events of other windows are handed back to the event queue afterwards.
ErrorBoxResult RunErrorBox(const std::string& caption, const std::string& message);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD, so that it stays visible.
std::string ValidUtf8(std::string_view bytes);

// The text broken into lines no wider than maxWidth by `width`: at blanks where it can, inside a word that
// is wider than a line on its own, and at every line feed.
std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width);
