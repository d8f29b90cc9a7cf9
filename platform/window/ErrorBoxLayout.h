// The error box's text and geometry: the message made valid UTF-8 and broken into lines, and where the
// icon, the lines and the OK button lie. No drawing and no window system here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where the box's OK button lies in the box's window, in window units.
struct BoxButton {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How wide a text is in the box's font, in window units.
using TextWidth = std::function<int(std::string_view)>;

// The box laid out: its size, the message's lines and OK's place; the margins, icon and button are fixed.
struct ErrorBoxLayout {
  static constexpr int kMargin = 12;
  static constexpr int kIconSize = 32;
  static constexpr int kTextLeft = kMargin + kIconSize + kMargin;
  static constexpr int kMaxTextWidth = 440;
  static constexpr int kButtonWidth = 76;
  static constexpr int kButtonHeight = 24;
  static constexpr int kMinWidth = 240;
  static constexpr int kMostLines = 40;
  // A longer message (a path of a deep folder) is laid out as its first kKeptStart and last kKeptEnd bytes
  // with an ellipsis between, so that the box comes up at once and the file's name, at the end, is shown;
  // at most 1 kB plus the ellipsis is measured and drawn, however long the message.
  static constexpr std::size_t kKeptStart = 512;
  static constexpr std::size_t kKeptEnd = 512;

  std::vector<std::string> lines;
  int lineHeight = 0;
  int width = 0;
  int height = 0;
  BoxButton ok;
};

// The box for `message` on a screen `usableHeight` units high, lines `lineHeight` apart (at least 1): the
// message (shortened in its middle to kKeptStart + kKeptEnd bytes when longer) in lines no wider than
// kMaxTextWidth, as many as fit the screen (1 to kMostLines), a cut last line ending with an ellipsis; the
// box as wide as its widest line needs (kMinWidth at least), OK centred at its foot.
ErrorBoxLayout LayOutErrorBox(std::string_view message, int usableHeight, int lineHeight,
                              const TextWidth& width);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD, so that it stays visible.
std::string ValidUtf8(std::string_view bytes);

// Valid UTF-8 text longer than keptStart + keptEnd bytes as its first whole characters within keptStart
// bytes, an ellipsis and its last whole characters within keptEnd bytes; shorter text as it is.
std::string KeepStartAndEnd(std::string_view text, std::size_t keptStart, std::size_t keptEnd);

// The text broken into lines no wider than maxWidth by `width`: at blanks where it can, inside a word that
// is wider than a line on its own, and at every line feed.
std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidth& width);
