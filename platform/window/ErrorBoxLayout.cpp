// The error box's text and geometry, computed from text widths alone.
#include "platform/window/ErrorBoxLayout.h"

#include <algorithm>
#include <cstddef>

namespace {

// The length of the valid UTF-8 sequence at the start of s, 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // Read without a size check, so s must not be empty; the callers test their position against the
  // size first.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The range allowed for the second byte. Some lead bytes narrow it below; third and fourth bytes
  // take the full 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, which also keeps the reads below
  // in bounds.
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The start of the last whole character in the first `end` bytes of valid UTF-8.
std::size_t PreviousCharacter(std::string_view s, std::size_t end) {
  // Needs `end` of at least 1, since 0 would wrap around; BoxLines checks that the line is not
  // empty first.
  std::size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The longest start of `word` (valid UTF-8) that fits, at least one character.
std::size_t FittingPrefix(std::string_view word, int maxWidth, const TextWidth& width) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < word.size();) {
    // Steps at least one byte, so that the loop ends even on a byte that starts no valid sequence.
    at += std::max<std::size_t>(1, Utf8SequenceLength(word.substr(at)));
    ends.push_back(std::min(at, word.size()));
  }
  std::size_t lo = 0;  // ends[lo] always fits or is the first character
  std::size_t hi = ends.size();
  // Binary search over whole characters, taking a longer prefix to be no narrower. With four
  // characters 10 wide and maxWidth 25, three (30) are too wide and two (20) fit, so it stops at
  // ends[1], two characters.
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (width(word.substr(0, ends[mid])) <= maxWidth)
      lo = mid;
    else
      hi = mid;
  }
  return ends[lo];
}

// The lines of the message in the box, at most `mostLines`; a cut last line ends with an ellipsis.
std::vector<std::string> BoxLines(std::string_view message, int mostLines, const TextWidth& width) {
  constexpr int kMaxTextWidth = ErrorBoxLayout::kMaxTextWidth;
  // Made valid before it is shortened: a replaced byte grows to three, and the cuts find character
  // boundaries by continuation bytes.
  const std::string shown =
      KeepStartAndEnd(ValidUtf8(message), ErrorBoxLayout::kKeptStart, ErrorBoxLayout::kKeptEnd);
  std::vector<std::string> lines = WrapText(shown, kMaxTextWidth, width);
  if (static_cast<int>(lines.size()) > mostLines) {
    lines.resize(static_cast<std::size_t>(mostLines));
    std::string& last = lines.back();
    const std::string ellipsis = "\xE2\x80\xA6";
    // The line may shrink to nothing, which leaves the ellipsis alone.
    while (!last.empty() && width(last + ellipsis) > kMaxTextWidth)
      last.erase(PreviousCharacter(last, last.size()));
    last += ellipsis;
  }
  return lines;
}

}  // namespace

ErrorBoxLayout LayOutErrorBox(std::string_view message, int usableHeight, int lineHeight,
                              const TextWidth& width) {
  using L = ErrorBoxLayout;
  ErrorBoxLayout layout;
  // Keeps the division below from dividing by zero.
  layout.lineHeight = std::max(1, lineHeight);
  const int chrome = L::kMargin + L::kMargin + L::kButtonHeight + L::kMargin;
  const int mostLines = std::clamp((usableHeight - chrome) / layout.lineHeight, 1, L::kMostLines);
  layout.lines = BoxLines(message, mostLines, width);
  int textWidth = 0;
  for (const std::string& line : layout.lines) textWidth = std::max(textWidth, width(line));
  const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
  layout.width = std::max(L::kMinWidth, L::kTextLeft + textWidth + L::kMargin);
  // Text shorter than the icon does not shrink the box: one line of 16 gives 12 + 32 + 12 + 24 +
  // 12 = 92, three lines give 108.
  layout.height =
      L::kMargin + std::max(L::kIconSize, textHeight) + L::kMargin + L::kButtonHeight + L::kMargin;
  layout.ok = {(layout.width - L::kButtonWidth) / 2, layout.height - L::kMargin - L::kButtonHeight,
               L::kButtonWidth, L::kButtonHeight};
  return layout;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string valid;
  valid.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      // Skips only one byte, so that a valid character right after a broken sequence survives: E2
      // 82 41 becomes two U+FFFD and "A".
      ++at;
    } else {
      valid.append(bytes.substr(at, length));
      at += length;
    }
  }
  return valid;
}

std::string KeepStartAndEnd(std::string_view text, std::size_t keptStart, std::size_t keptEnd) {
  if (text.size() <= keptStart + keptEnd) return std::string(text);
  const auto isContinuation = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  std::size_t startEnd = keptStart;  // the first kept part ends before a whole character
  while (startEnd > 0 && isContinuation(startEnd)) --startEnd;
  // Moves forward where the first part moved back, so both parts can only get shorter and never
  // exceed their limits.
  std::size_t endStart = text.size() - keptEnd;  // and the last one starts with one
  while (isContinuation(endStart)) ++endStart;
  return std::string(text.substr(0, startEnd)) + "\xE2\x80\xA6" + std::string(text.substr(endStart));
}

std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidth& width) {
  std::vector<std::string> lines;
  std::size_t paragraphStart = 0;
  // With <=, an empty text or one ending in a line feed still gives a last, empty line, so the
  // result has at least one line.
  while (paragraphStart <= text.size()) {
    const std::size_t feed = text.find('\n', paragraphStart);
    const std::string_view paragraph = text.substr(
        paragraphStart, feed == std::string_view::npos ? std::string_view::npos : feed - paragraphStart);
    std::string line;
    std::size_t wordStart = 0;
    while (wordStart <= paragraph.size()) {
      const std::size_t blank = paragraph.find(' ', wordStart);
      std::string_view word = paragraph.substr(
          wordStart, blank == std::string_view::npos ? std::string_view::npos : blank - wordStart);
      const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      // An empty word comes from a blank at the start or end or next to another: it adds a blank
      // to a line already begun, but is dropped at the start of one.
      if (width(candidate) <= maxWidth || (line.empty() && word.empty())) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // Each pass removes at least one character, even one wider than maxWidth, so the loop
        // ends.
        while (!word.empty() && width(word) > maxWidth) {
          const std::size_t cut = FittingPrefix(word, maxWidth, width);
          lines.emplace_back(word.substr(0, cut));
          word.remove_prefix(cut);
        }
        // What is left of a split word starts the next line, and the following words may join it.
        line = std::string(word);
      }
      if (blank == std::string_view::npos) break;
      wordStart = blank + 1;
    }
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    paragraphStart = feed + 1;
  }
  return lines;
}
