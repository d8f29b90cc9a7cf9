// The inputs that close the error box, and those that must not.
#include "platform/window/ErrorBox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The box's window, the game's window behind it, where OK lies in the box, and when the box came up.
constexpr std::uint32_t kBox = 7;
constexpr std::uint32_t kGame = 3;
// OK covers x from 82 up to but not including 158, and y from 64 up to but not including 88, so
// (157, 87) is its last pixel. The table derives its click positions from these fields, so the
// button can move without edits to the rows, as long as offsets of a few pixels still land inside
// it.
constexpr BoxButton kOk{82, 64, 76, 24};
// The key and mouse helpers stamp their events 40 ms after this by default, so the time decides
// the result just in the rows that pass one: a press at 1000 closes the box, a press at 999 does
// not.
constexpr std::uint32_t kShownAt = 1000;

// Keys go to the game's window by default because the box must answer them there as well as in its
// own: Esc closes it with either id. The mouse helper defaults to the box instead, since a click
// in the game's window must not count.
SDL_Event KeyDown(SDL_Keycode key, std::uint32_t window = kGame, std::uint8_t repeat = 0,
                  std::uint32_t at = kShownAt + 40) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.timestamp = at;
  event.key.windowID = window;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = key;
  return event;
}

// Built on KeyDown so that time, window and key match the press. Both type and state have to be
// overwritten, because SDL tells a release in each of them.
SDL_Event KeyUp(SDL_Keycode key, std::uint32_t window = kGame) {
  SDL_Event event = KeyDown(key, window);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event Mouse(std::uint32_t type, int x, int y, std::uint8_t button = SDL_BUTTON_LEFT,
                std::uint32_t window = kBox) {
  SDL_Event event{};
  event.type = type;
  event.button.timestamp = kShownAt + 40;
  event.button.windowID = window;
  event.button.button = button;
  // Every type but a press yields a released state, so this helper suits the two button events and
  // not motion or wheel, which use other members of the union.
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// A click: the button pressed at one place and released at another (by default the same).
std::vector<SDL_Event> Click(int x, int y, int upX, int upY, std::uint8_t button = SDL_BUTTON_LEFT,
                             std::uint32_t window = kBox) {
  // The order matters: the press must leave the box open and the release may close it. Both events
  // share button, window and time, so only the position can differ.
  return {Mouse(SDL_MOUSEBUTTONDOWN, x, y, button, window),
          Mouse(SDL_MOUSEBUTTONUP, upX, upY, button, window)};
}
std::vector<SDL_Event> Click(int x, int y) {
  return Click(x, y, x, y);
}

SDL_Event WindowEvent(std::uint8_t which, std::uint32_t window) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window;
  event.window.event = which;
  return event;
}

TEST(ErrorBoxCloserTest, ReturnEnterSpaceEscAClickOnOkAndTheCloseButtonCloseItAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool closes;                          // by the last event, and by none before it
    // Rows that omit this start with no key held. Keys count one by one: with Space held, a press
    // of Return still closes the box.
    std::vector<std::int32_t> held = {};  // the keys down when the box came up
  };
  // The last column and row inside OK, 82 + 76 - 1 = 157 and 64 + 24 - 1 = 87. Without the - 1 the
  // rows would click just outside.
  const int right = kOk.x + kOk.width - 1;
  const int bottom = kOk.y + kOk.height - 1;
  // In the rows with held keys, a key-up frees the key only if the game's window does not lose the
  // focus right after it. Key-up then key-down closes the box; key-up, focus lost, key-down does
  // not, until another key-up arrives in the box.
  const Case cases[] = {
      {"Return", {KeyDown(SDLK_RETURN)}, true},
      {"the keypad's Enter", {KeyDown(SDLK_KP_ENTER)}, true},
      {"Space", {KeyDown(SDLK_SPACE)}, true},
      {"Esc", {KeyDown(SDLK_ESCAPE)}, true},
      {"Esc given to the box's own window", {KeyDown(SDLK_ESCAPE, kBox)}, true},
      {"Space pressed as the box came up", {KeyDown(SDLK_SPACE, kGame, 0, kShownAt)}, true},
      {"a click on OK's top left pixel", Click(kOk.x, kOk.y), true},
      {"a click on OK's bottom right pixel", Click(right, bottom), true},
      {"a click on OK, released elsewhere on it", Click(kOk.x + 3, kOk.y + 3, right - 3, bottom - 3), true},
      {"the box's close button", {WindowEvent(SDL_WINDOWEVENT_CLOSE, kBox)}, true},

      {"another key", {KeyDown(SDLK_a)}, false},
      {"Tab", {KeyDown(SDLK_TAB)}, false},
      {"Return held down (a repeat)", {KeyDown(SDLK_RETURN, kGame, 1)}, false},
      {"Space pressed before the box came up", {KeyDown(SDLK_SPACE, kGame, 0, kShownAt - 1)}, false},
      {"a click just right of OK", Click(kOk.x + kOk.width, kOk.y + 5), false},
      {"a click just below OK", Click(kOk.x + 5, kOk.y + kOk.height), false},
      {"a click just left of OK", Click(kOk.x - 1, kOk.y + 5), false},
      {"a click just above OK", Click(kOk.x + 5, kOk.y - 1), false},
      {"pressed on OK, released beside it", Click(kOk.x + 5, kOk.y + 5, kOk.x + kOk.width, kOk.y + 5), false},
      {"pressed beside OK, released on it", Click(kOk.x - 1, kOk.y + 5, kOk.x + 5, kOk.y + 5), false},
      {"the right button on OK", Click(kOk.x + 5, kOk.y + 5, kOk.x + 5, kOk.y + 5, SDL_BUTTON_RIGHT), false},
      {"a click at OK's place in the game's window",
       Click(kOk.x + 5, kOk.y + 5, kOk.x + 5, kOk.y + 5, SDL_BUTTON_LEFT, kGame), false},
      {"the button released on OK, never pressed", {Mouse(SDL_MOUSEBUTTONUP, kOk.x + 5, kOk.y + 5)}, false},
      {"the game's window closed", {WindowEvent(SDL_WINDOWEVENT_CLOSE, kGame)}, false},
      {"the box exposed", {WindowEvent(SDL_WINDOWEVENT_EXPOSED, kBox)}, false},

      // A key held from before the box: SDL forgets it as the focus moves (its key-up, then the old window's
      // focus-lost), and its next repeat comes as a fresh press.
      {"Return held from before, its next repeat as a fresh press",
       {KeyDown(SDLK_RETURN)},
       false,
       {SDLK_RETURN}},
      {"Return held, forgotten as the focus moves to the box, then a fresh press",
       {KeyUp(SDLK_RETURN), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, kGame),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, kBox), KeyDown(SDLK_RETURN, kBox)},
       false,
       {SDLK_RETURN}},
      {"Space and Return held, both forgotten, then fresh presses of both",
       {KeyUp(SDLK_SPACE), KeyUp(SDLK_RETURN), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, kGame),
        KeyDown(SDLK_SPACE, kBox), KeyDown(SDLK_RETURN, kBox)},
       false,
       {SDLK_SPACE, SDLK_RETURN}},
      {"Space held, a repeat then a fresh press",
       {KeyDown(SDLK_SPACE, kGame, 1), KeyDown(SDLK_SPACE)},
       false,
       {SDLK_SPACE}},
      {"Return held, Esc released, Return pressed",
       {KeyUp(SDLK_ESCAPE), KeyDown(SDLK_RETURN)},
       false,
       {SDLK_RETURN}},
      {"Return held, released, pressed again",
       {KeyUp(SDLK_RETURN), KeyDown(SDLK_RETURN)},
       true,
       {SDLK_RETURN}},
      {"Return held, forgotten, then released in the box and pressed again",
       {KeyUp(SDLK_RETURN), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, kGame), KeyUp(SDLK_RETURN, kBox),
        KeyDown(SDLK_RETURN, kBox)},
       true,
       {SDLK_RETURN}},
      {"Space held, Return pressed", {KeyDown(SDLK_RETURN)}, true, {SDLK_SPACE}},
  };
  for (const Case& c : cases) {
    // A new closer for each row, so that a half-finished click or a held key cannot leak into the
    // next one.
    ErrorBoxCloser closer(kBox, kOk, kShownAt, c.held);
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const bool last = i + 1 == c.events.size();
      // Every event is checked, not just the last. A click on OK expects false for event 0 and
      // true for event 1; a row that must not close expects false throughout.
      EXPECT_EQ(closer.Closes(&c.events[i]), c.closes && last) << c.name << ", event " << i;
    }
  }
}

// A key the window system holds down though SDL never heard it go down (pressed while another program had the
// keyboard): its repeats come to SDL as fresh presses and no key-up ever comes; it closes the box only once
// the window system has it up, after which a new press closes.
TEST(ErrorBoxCloserTest, AKeyHeldWhereSdlDidNotHearItClosesTheBoxOnlyOnceTheWindowSystemHasItUp) {
  struct Step {
    SDL_Event event;
    bool closes;
    std::vector<std::int32_t> down;  // what the window system has down after the event
  };
  struct Case {
    const char* name;
    std::vector<std::int32_t> system;  // down in the window system when the box came up
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"Return held: its repeats, then released and pressed",
       {SDLK_RETURN},
       {{KeyDown(SDLK_RETURN, kBox), false, {SDLK_RETURN}},
        {KeyDown(SDLK_RETURN, kBox, 1), false, {}},
        {KeyDown(SDLK_RETURN, kBox), true, {SDLK_RETURN}}}},
      {"Esc held: a fresh press to SDL while it is still down",
       {SDLK_ESCAPE},
       {{KeyDown(SDLK_ESCAPE, kBox), false, {SDLK_ESCAPE}},
        {KeyDown(SDLK_ESCAPE, kBox), false, {SDLK_ESCAPE}}}},
      {"the keypad's Enter held, Space pressed",
       {SDLK_KP_ENTER},
       {{KeyDown(SDLK_KP_ENTER, kBox), false, {SDLK_KP_ENTER}},
        {KeyDown(SDLK_SPACE, kBox), true, {SDLK_KP_ENTER}}}},
      {"Space and Return held, Return released: Return closes, Space does not",
       {SDLK_SPACE, SDLK_RETURN},
       {{KeyDown(SDLK_SPACE, kBox), false, {SDLK_SPACE}}, {KeyDown(SDLK_RETURN, kBox), true, {SDLK_SPACE}}}},
      {"Space and Return held, Return released: Space still does not close",
       {SDLK_SPACE, SDLK_RETURN},
       {{KeyDown(SDLK_SPACE, kBox), false, {SDLK_SPACE}}, {KeyDown(SDLK_SPACE, kBox), false, {SDLK_SPACE}}}},
      {"nothing held: the first press closes", {}, {{KeyDown(SDLK_ESCAPE, kBox), true, {SDLK_ESCAPE}}}},
  };
  for (const Case& c : cases) {
    ErrorBoxCloser closer(kBox, kOk, kShownAt, std::optional<std::vector<std::int32_t>>(c.system));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(closer.Closes(&c.steps[i].event), c.steps[i].closes) << c.name << ", event " << i;
      closer.StillDown(c.steps[i].down);
    }
  }
  ErrorBoxCloser held(kBox, kOk, kShownAt,
                      std::optional<std::vector<std::int32_t>>(std::vector<std::int32_t>{SDLK_RETURN}));
  EXPECT_TRUE(held.Holding());
  held.StillDown({});
  EXPECT_FALSE(held.Holding());
}

}  // namespace
