// The error box, drawn by the program in the game's font in a window of the game's own process: a signal that
// ends the game ends the box with it, and no font of the window system is needed.
#include "platform/window/ErrorBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "platform/base/SystemMessages.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/window/SystemErrorBox.h"
#include "platform/window/SystemKeyboardState.h"
#include "platform/window/SystemWindowState.h"
#include "platform/window/VideoDriver.h"

namespace {

// The box's look: the canvas font's 10 points, dialogue grey, black text, a red round icon, one button.
constexpr int kTextPixels = 13;
constexpr int kMargin = ErrorBoxLayout::kMargin;
constexpr int kIconSize = ErrorBoxLayout::kIconSize;
constexpr int kTextLeft = ErrorBoxLayout::kTextLeft;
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

// Why the box cannot be drawn with this renderer, or nothing when it can.
std::optional<std::string> CannotDraw(TextRenderer& text) {
  if (text.Measure(kTextPixels, "OK").width <= 0)
    return std::string("no font to draw its text with (the game's font and every other were not found)");
  return std::nullopt;
}

// The box laid out in the canvas font for a screen `usableHeight` high.
ErrorBoxLayout LayOut(TextRenderer& text, const std::string& message, int usableHeight) {
  const int lineHeight = text.Measure(kTextPixels, "Ag").height;
  return LayOutErrorBox(message, usableHeight, lineHeight,
                        [&text](std::string_view s) { return text.Measure(kTextPixels, s).width; });
}

BoxPicture Draw(TextRenderer& text, const ErrorBoxLayout& layout) {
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
  const BoxButton& button = layout.ok;
  picture.Fill(button.x, button.y, button.width, button.height, kButtonEdge);
  picture.Fill(button.x + 2, button.y + 2, button.width - 4, button.height - 4, kButtonFace);
  const TextCell& ok = text.Render(kTextPixels, "OK", kInk, kButtonFace);
  picture.Text(button.x + (button.width - ok.width) / 2, button.y + (button.height - ok.height) / 2, ok);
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

// The window the box is modal to, and whether a box took the keyboard focus that no owner got back yet.
struct Owner {
  SDL_Window* window = nullptr;
  std::function<void()> opening;
  std::function<bool(const void*)> events;
  bool focusOwed = false;
};
Owner& BoxOwner() {
  static Owner owner;
  return owner;
}

// Called when a box has been hidden, and when an owner is named: the box took the keyboard focus when it was
// shown, and without a window manager hiding it leaves the focus to no window at all, where no key reaches
// the game. The owner, on screen, gets it back.
void GiveFocusBack() {
  Owner& owner = BoxOwner();
  if (!owner.focusOwed || !owner.window) return;
  if ((SDL_GetWindowFlags(owner.window) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MINIMIZED)) != SDL_WINDOW_SHOWN)
    return;
  SDL_SetWindowInputFocus(owner.window);
  owner.focusOwed = false;
}

// An event of another window that comes while the box is open: true when the owner took it (its exposed
// parts, shown now), false when it is to be handed back once the box is closed.
bool OwnerTakes(const SDL_Event& event) {
  const Owner& owner = BoxOwner();
  return owner.events && owner.events(&event);
}

// True while a box waits to be closed.
bool& BoxOpen() {
  static bool open = false;
  return open;
}

bool IsCloseKey(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

}  // namespace

ErrorBoxCloser::ErrorBoxCloser(std::uint32_t window, BoxButton ok, std::uint32_t shownAt,
                               const std::optional<std::vector<std::int32_t>>& system)
    : window_(window), ok_(ok), shownAt_(shownAt) {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (const SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}) {
    const SDL_Scancode code = SDL_GetScancodeFromKey(key);
    const bool sdl = state && code > SDL_SCANCODE_UNKNOWN && code < count && state[code];
    const bool elsewhere = system && std::find(system->begin(), system->end(), key) != system->end();
    if (sdl || elsewhere) held_.push_back(key);
  }
}

void ErrorBoxCloser::StillDown(const std::vector<std::int32_t>& down) {
  std::erase_if(held_,
                [&down](std::int32_t key) { return std::find(down.begin(), down.end(), key) == down.end(); });
  std::erase_if(released_, [this](std::int32_t key) { return !Held(key); });
}

bool ErrorBoxCloser::Held(std::int32_t key) const {
  return std::find(held_.begin(), held_.end(), key) != held_.end();
}

bool ErrorBoxCloser::OnButton(int x, int y) const {
  return x >= ok_.x && x < ok_.x + ok_.width && y >= ok_.y && y < ok_.y + ok_.height;
}

bool ErrorBoxCloser::Closes(const void* record) {
  const auto& event = *static_cast<const SDL_Event*>(record);
  // Key-ups that a focus-lost follows are SDL forgetting the keys, not the person releasing them.
  const bool forgotten = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  if (event.type != SDL_KEYUP) {
    if (!forgotten)
      for (const std::int32_t key : released_) held_.erase(std::find(held_.begin(), held_.end(), key));
    released_.clear();
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID == window_ && event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
      // Modal: the keys go to the box whichever window the window system gave them to.
      return IsCloseKey(event.key.keysym.sym) && !event.key.repeat && event.key.timestamp >= shownAt_ &&
             !Held(event.key.keysym.sym);
    case SDL_KEYUP:
      if (Held(event.key.keysym.sym) &&
          std::find(released_.begin(), released_.end(), event.key.keysym.sym) == released_.end())
        released_.push_back(event.key.keysym.sym);
      return false;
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
  const ErrorBoxLayout layout = LayOut(text, message, usable.h);
  BoxPicture picture = Draw(text, layout);
  if (BoxOwner().opening) BoxOwner().opening();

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
  BoxOwner().focusOwed = true;
  result.shown = true;
  const Uint32 id = SDL_GetWindowID(window);
  // Where the window system can say which keys are down, a key held from before the box is looked at until it
  // is released: SDL tells no release of a key it never heard go down.
  const auto systemDown = CloseKeysDownInWindowSystem(window);
  const bool systemTells = systemDown.has_value();
  ErrorBoxCloser closer(id, layout.ok, shownAt, systemDown);
  // The window system's own events say when another program destroys the box.
  const Uint8 wmEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  BoxOpen() = true;
  std::vector<SDL_Event> handBack;
  bool open = true;
  while (open) {
    SDL_Event event;
    const bool looking = systemTells && closer.Holding();
    const int came =
        looking ? SDL_WaitEventTimeout(&event, ErrorBoxCloser::kHeldLookMs) : SDL_WaitEvent(&event);
    if (!came && !looking) break;  // the event queue is broken: nothing could close the box
    const bool closes = came && closer.Closes(&event);
    if (looking)
      if (const auto down = CloseKeysDownInWindowSystem(window)) closer.StillDown(*down);
    if (closes) break;
    if (!came) continue;
    switch (event.type) {
      case SDL_QUIT:
        result.quitRequested = true;
        open = false;
        break;
      case SDL_SYSWMEVENT:
        if (TellsWindowDestroyed(&event, window)) {
          // Another program destroyed the box: it counts as closed, and the next box gets a window anew.
          SDL_DestroyWindow(window);
          window = nullptr;
          open = false;
          break;
        }
        OwnerTakes(event);  // the window system's own events: the exposed rectangles of the owner's window
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != id) {
          if (!OwnerTakes(event)) handBack.push_back(event);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Show(window, picture);
        }
        break;
      default:
        break;
    }
  }
  BoxOpen() = false;
  if (window) SDL_HideWindow(window);
  GiveFocusBack();
  if (wmEvents != SDL_ENABLE) SDL_EventState(SDL_SYSWMEVENT, wmEvents);
  for (SDL_Event& event : handBack) SDL_PushEvent(&event);
  return result;
}

void SetErrorBoxOwner(ErrorBoxOwner named) {
  Owner& owner = BoxOwner();
  owner.window = static_cast<SDL_Window*>(named.window);
  owner.opening = std::move(named.opening);
  owner.events = std::move(named.events);
  GiveFocusBack();
}

ErrorBoxResult ShowErrorBox(const std::string& caption, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Printable(caption).c_str(), Printable(message).c_str());
  std::fflush(stderr);
  ErrorBoxResult box;
  if (BoxOpen()) {
    box.why = "another error box is open";  // a second box cannot open over the first: stderr only
    return box;
  }
  if (!DisplayCanShowBox()) {
    box.why = "no display is open";
    return box;
  }
  return ShowSystemErrorBox(caption, message);
}
