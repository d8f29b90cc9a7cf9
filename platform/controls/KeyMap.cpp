// Key symbols of SDL mapped to virtual-key codes: letters and main-row digits by their meaning, the keypad
// apart.
#include "platform/controls/KeyMap.h"

#include <SDL.h>

namespace {

// Codes of keys the window passes on to the game although it reads none of them.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_INSERT = 45;
constexpr std::uint16_t VK_DELETE = 46;
constexpr std::uint16_t VK_F1 = 112;  // F2 to F12 follow in order

}  // namespace

// Contiguous runs of symbols are converted by offset and the rest looked up one by one; a key
// found in neither, such as a lone Shift or punctuation, gives none.
std::optional<std::uint16_t> VirtualKeyOf(std::int32_t keySymbol) {
  // SDL's letter symbols are lower-case ASCII while virtual-key codes are upper case: SDLK_c (99)
  // gives 'C' (67).
  if (keySymbol >= SDLK_a && keySymbol <= SDLK_z)
    return static_cast<std::uint16_t>('A' + (keySymbol - SDLK_a));
  if (keySymbol >= SDLK_0 && keySymbol <= SDLK_9)
    return static_cast<std::uint16_t>('0' + (keySymbol - SDLK_0));
  // SDL places keypad 0 after keypad 9, so this run starts at 1 and the switch handles 0. Keypad 3
  // gives 96 + 1 + 2 = 99.
  if (keySymbol >= SDLK_KP_1 && keySymbol <= SDLK_KP_9)
    return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (keySymbol - SDLK_KP_1));
  if (keySymbol >= SDLK_F1 && keySymbol <= SDLK_F12)
    return static_cast<std::uint16_t>(VK_F1 + (keySymbol - SDLK_F1));
  switch (keySymbol) {
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    default:
      return std::nullopt;
  }
}

// F11 counts with any modifiers, Enter only with an Alt held. VirtualKeyOf gives these keys a code
// too, so the caller has to choose between the two.
bool IsFullscreenToggle(std::int32_t keySymbol, std::uint16_t modifiers) {
  if (keySymbol == SDLK_F11) return true;
  return (keySymbol == SDLK_RETURN || keySymbol == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

// Each KMOD mask covers the left and right key, so either sets the bit; Shift with Ctrl gives 1 |
// 4 = 5. ssDouble is never set here.
TShiftState ShiftStateOf(std::uint16_t modifiers) {
  TShiftState shift = 0;
  if (modifiers & KMOD_SHIFT) shift |= ssShift;
  if (modifiers & KMOD_CTRL) shift |= ssCtrl;
  if (modifiers & KMOD_ALT) shift |= ssAlt;
  return shift;
}

// SDL counts left, middle, right but TMouseButton has right before middle, so a cast would swap
// them.
std::optional<TMouseButton> MouseButtonOf(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return TMouseButton::mbLeft;
    case SDL_BUTTON_RIGHT:
      return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE:
      return TMouseButton::mbMiddle;
    default:
      return std::nullopt;
  }
}
