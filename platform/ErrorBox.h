// The error box: a small window of the program's own with the message, an error icon and an OK button.
#pragma once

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

// Shows the box over the open display and waits, handling no other window's input meanwhile, until it is
// closed. Window events of other windows are handed back to the event queue afterwards.
ErrorBoxResult RunErrorBox(const std::string& caption, const std::string& message);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD, so that it stays visible.
std::string ValidUtf8(std::string_view bytes);

// The text broken into lines no wider than maxWidth by `width`: at blanks where it can, inside a word that
// is wider than a line on its own, and at every line feed.
std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width);
