// The error box, drawn by the program in the game's font in a window of the game's own process: a signal that
// ends the game ends the box with it, and no font of the window system is needed.
#include "platform/window/ErrorBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/app/TApplication.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/window/VideoDriver.h"

namespace {

// The box's look: the canvas font's 10 points, dialogue grey, black text, a red round icon, one button.
constexpr int kTextPixels = 13;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kTextLeft = kMargin + kIconSize + kMargin;
constexpr int kMaxTextWidth = 440;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kMinWidth = 240;
constexpr int kMostLines = 40;
constexpr std::uint32_t kPaper = 0xFFF0F0F0;
constexpr std::uint32_t kInk = 0xFF000000;
constexpr std::uint32_t kIconRed = 0xFFD42020;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kButtonFace = 0xFFE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xFF0078D7;

// True when a real display is open, one on which a box can be seen and closed.
bool DisplayCanShowBox() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
}

// The length of the valid UTF-8 sequence at the start of s, 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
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
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The start of the last whole character in the first `end` bytes of valid UTF-8.
std::size_t PreviousCharacter(std::string_view s, std::size_t end) {
  std::size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The longest start of `word` (valid UTF-8) that fits, at least one character.
std::size_t FittingPrefix(std::string_view word, int maxWidth,
                          const std::function<int(std::string_view)>& width) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < word.size();) {
    at += std::max<std::size_t>(1, Utf8SequenceLength(word.substr(at)));
    ends.push_back(std::min(at, word.size()));
  }
  std::size_t lo = 0;  // ends[lo] always fits or is the first character
  std::size_t hi = ends.size();
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (width(word.substr(0, ends[mid])) <= maxWidth)
      lo = mid;
    else
      hi = mid;
  }
  return ends[lo];
}

// The box's picture in memory, 0xAARRGGBB, drawn once and copied to the window at every exposure.
struct BoxPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void Fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
      for (int col = std::max(0, x); col < std::min(width, x + w); ++col)
        pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(col)] = colour;
  }
  // A text cell, coloured on the paper it stands on.
  void Text(int x, int y, const TextCell& cell) {
    for (int row = 0; row < cell.height; ++row)
      for (int col = 0; col < cell.width; ++col)
        Fill(x + col, y + row, 1, 1,
             cell.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(cell.width) +
                         static_cast<std::size_t>(col)]);
  }
  // The error icon: a red disc with a white cross.
  void Icon(int x, int y) {
    const double r = kIconSize / 2.0;
    for (int row = 0; row < kIconSize; ++row) {
      for (int col = 0; col < kIconSize; ++col) {
        const double dx = col + 0.5 - r;
        const double dy = row + 0.5 - r;
        if (dx * dx + dy * dy > r * r) continue;
        const bool cross = (dx - dy) * (dx - dy) < 8.0 || (dx + dy) * (dx + dy) < 8.0;
        const bool inner = dx * dx + dy * dy < (r - 8) * (r - 8);
        Fill(x + col, y + row, 1, 1, cross && inner ? kWhite : kIconRed);
      }
    }
  }
};

struct Layout {
  std::vector<std::string> lines;
  int lineHeight = 0;
  int width = 0;
  int height = 0;
  int buttonX = 0;
  int buttonY = 0;
};

// The lines of the message in the box, at most `mostLines`; a cut last line ends with an ellipsis.
std::vector<std::string> BoxLines(TextRenderer& text, const std::string& message, int mostLines) {
  const auto width = [&text](std::string_view s) { return text.Measure(kTextPixels, s).width; };
  std::vector<std::string> lines = WrapText(ValidUtf8(message), kMaxTextWidth, width);
  if (static_cast<int>(lines.size()) > mostLines) {
    lines.resize(static_cast<std::size_t>(mostLines));
    std::string& last = lines.back();
    const std::string ellipsis = "\xE2\x80\xA6";
    while (!last.empty() && width(last + ellipsis) > kMaxTextWidth)
      last.erase(PreviousCharacter(last, last.size()));
    last += ellipsis;
  }
  return lines;
}

// Why the box cannot be drawn with this renderer, or nothing when it can.
std::optional<std::string> CannotDraw(TextRenderer& text) {
  if (text.Measure(kTextPixels, "OK").width <= 0)
    return std::string("no font to draw its text with (the game's font and every other were not found)");
  return std::nullopt;
}

Layout LayOut(TextRenderer& text, const std::string& message, int usableHeight) {
  Layout layout;
  layout.lineHeight = std::max(1, text.Measure(kTextPixels, "Ag").height);
  const int chrome = kMargin + kMargin + kButtonHeight + kMargin;
  const int mostLines = std::clamp((usableHeight - chrome) / layout.lineHeight, 1, kMostLines);
  layout.lines = BoxLines(text, message, mostLines);
  int textWidth = 0;
  for (const std::string& line : layout.lines)
    textWidth = std::max(textWidth, text.Measure(kTextPixels, line).width);
  const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
  layout.width = std::max(kMinWidth, kTextLeft + textWidth + kMargin);
  layout.height = kMargin + std::max(kIconSize, textHeight) + kMargin + kButtonHeight + kMargin;
  layout.buttonX = (layout.width - kButtonWidth) / 2;
  layout.buttonY = layout.height - kMargin - kButtonHeight;
  return layout;
}

BoxPicture Draw(TextRenderer& text, const Layout& layout) {
  BoxPicture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.pixels.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height),
                        kPaper);
  picture.Icon(kMargin, kMargin);
  const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
  int y = kMargin + std::max(0, (kIconSize - textHeight) / 2);
  for (const std::string& line : layout.lines) {
    picture.Text(kTextLeft, y, text.Render(kTextPixels, line, kInk, kPaper));
    y += layout.lineHeight;
  }
  picture.Fill(layout.buttonX, layout.buttonY, kButtonWidth, kButtonHeight, kButtonEdge);
  picture.Fill(layout.buttonX + 2, layout.buttonY + 2, kButtonWidth - 4, kButtonHeight - 4, kButtonFace);
  const TextCell& ok = text.Render(kTextPixels, "OK", kInk, kButtonFace);
  picture.Text(layout.buttonX + (kButtonWidth - ok.width) / 2,
               layout.buttonY + (kButtonHeight - ok.height) / 2, ok);
  return picture;
}

// Copies the picture into the window's own framebuffer; false when the window has none.
bool Show(SDL_Window* window, BoxPicture& picture) {
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (!screen) return false;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height,
                                                         32, picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!from) return false;
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  const bool ok =
      SDL_BlitSurface(from, nullptr, screen, nullptr) == 0 && SDL_UpdateWindowSurface(window) == 0;
  SDL_FreeSurface(from);
  return ok;
}

// A hint set for the box's lifetime and put back as it was afterwards.
class ScopedHint {
 public:
  ScopedHint(const char* name, const char* value) : name_(name) {
    if (const char* old = SDL_GetHint(name)) old_ = old;
    SDL_SetHint(name, value);
  }
  ~ScopedHint() {
    if (old_)
      SDL_SetHint(name_, old_->c_str());
    else
      SDL_ResetHint(name_);
  }
  ScopedHint(const ScopedHint&) = delete;
  ScopedHint& operator=(const ScopedHint&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool IsCloseKey(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

}  // namespace

bool ErrorBoxCloser::OnButton(int x, int y) const {
  return x >= ok_.x && x < ok_.x + ok_.width && y >= ok_.y && y < ok_.y + ok_.height;
}

bool ErrorBoxCloser::Closes(const void* record) {
  const auto& event = *static_cast<const SDL_Event*>(record);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID == window_ && event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
      // Modal: the keys go to the box whichever window the window system gave them to.
      return IsCloseKey(event.key.keysym.sym) && !event.key.repeat && event.key.timestamp >= shownAt_;
    case SDL_MOUSEBUTTONDOWN:
      pressedOnButton_ = event.button.windowID == window_ && event.button.button == SDL_BUTTON_LEFT &&
                         OnButton(event.button.x, event.button.y);
      return false;
    case SDL_MOUSEBUTTONUP: {
      const bool closes =
          pressedOnButton_ && event.button.windowID == window_ && OnButton(event.button.x, event.button.y);
      pressedOnButton_ = false;
      return closes;
    }
    default:
      return false;
  }
}

std::string ValidUtf8(std::string_view bytes) {
  std::string valid;
  valid.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      ++at;
    } else {
      valid.append(bytes.substr(at, length));
      at += length;
    }
  }
  return valid;
}

std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines;
  std::size_t paragraphStart = 0;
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
      if (width(candidate) <= maxWidth || (line.empty() && word.empty())) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        while (!word.empty() && width(word) > maxWidth) {
          const std::size_t cut = FittingPrefix(word, maxWidth, width);
          lines.emplace_back(word.substr(0, cut));
          word.remove_prefix(cut);
        }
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

ErrorBoxResult RunErrorBox(const std::string& caption, const std::string& message) {
  ErrorBoxResult result;
  if (!DisplayCanShowBox()) {
    result.why = "no display is open";
    return result;
  }
  TextRenderer& text = TextRenderer::Shared();
  if (const auto why = CannotDraw(text)) {
    result.why = *why;
    return result;
  }
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1024, 768};
  const Layout layout = LayOut(text, message, usable.h);
  BoxPicture picture = Draw(text, layout);

  // Closing the box must not end the program, even when it is the only window.
  const ScopedHint keepRunning(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The box's window is made once and hidden, not destroyed, between boxes: SDL 2.26 may still wake a
  // waiting event loop by sending an event to a window it has destroyed, an X error that ends the program.
  static SDL_Window* window = nullptr;
  Uint32 shownAt = 0;
  {
    // The window's own framebuffer needs no GL driver.
    const ScopedHint noGl(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!window) {
      window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width,
                                layout.height, SDL_WINDOW_HIDDEN);
    } else {
      SDL_SetWindowTitle(window, caption.c_str());
      SDL_SetWindowSize(window, layout.width, layout.height);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (!window) {
      result.why = std::string("cannot open its window: ") + SDL_GetError();
      return result;
    }
    // Keys that reached the program before the box was put on screen (a Space queued during the verdict)
    // are not meant for it; SDL stamps each event when it takes it from the window system.
    shownAt = SDL_GetTicks();
    SDL_ShowWindow(window);
    if (!SDL_GetWindowSurface(window)) {
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      SDL_GetWindowSurface(window);  // where the window system has no framebuffer: one kept by a renderer
    }
  }
  if (!Show(window, picture)) {
    result.why = std::string("cannot draw into its window: ") + SDL_GetError();
    SDL_HideWindow(window);
    return result;
  }
  SDL_RaiseWindow(window);
  result.shown = true;
  const Uint32 id = SDL_GetWindowID(window);
  ErrorBoxCloser closer(id, {layout.buttonX, layout.buttonY, kButtonWidth, kButtonHeight}, shownAt);
  std::vector<SDL_Event> handBack;
  bool open = true;
  while (open) {
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) break;  // the event queue is broken: nothing could close the box
    if (closer.Closes(&event)) break;
    switch (event.type) {
      case SDL_QUIT:
        result.quitRequested = true;
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != id) {
          handBack.push_back(event);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Show(window, picture);
        }
        break;
      default:
        break;
    }
  }
  SDL_HideWindow(window);
  for (SDL_Event& event : handBack) SDL_PushEvent(&event);
  return result;
}

void ShowErrorBox(const std::string& caption, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
  std::fflush(stderr);
  if (!DisplayCanShowBox()) return;
#ifdef __EMSCRIPTEN__
  // A page has one canvas, the game's, and no second window: the browser's own message box says it instead.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), nullptr);
  return;
#endif
  const ErrorBoxResult box = RunErrorBox(caption, message);
  if (!box.shown) {
    std::fprintf(stderr, "%s: the error box could not be shown: %s\n", caption.c_str(), box.why.c_str());
    std::fflush(stderr);
  }
  if (box.quitRequested) Application.Terminate();
}
