// Key symbols of SDL mapped to virtual-key codes: letters and main-row digits by their meaning, the keypad
// apart.
#include "platform/KeyMap.h"

#include <SDL.h>

std::optional<std::uint16_t> VirtualKeyOf(std::int32_t keySymbol) {
  // SDL gives a letter key its lower-case symbol whether or not Shift is held, so s and S both
  // come out as 'S', the form FormKeyDown compares with.
  if (keySymbol >= SDLK_a && keySymbol <= SDLK_z)
    return static_cast<std::uint16_t>('A' + (keySymbol - SDLK_a));
  if (keySymbol >= SDLK_0 && keySymbol <= SDLK_9)
    return static_cast<std::uint16_t>('0' + (keySymbol - SDLK_0));
  // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 0 has its own case below. Keypad 3
  // gives VK_NUMPAD0 + 3, not '3'.
  if (keySymbol >= SDLK_KP_1 && keySymbol <= SDLK_KP_9)
    return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (keySymbol - SDLK_KP_1));
  // F1 gives 112 and F12 gives 123. F11 is in the range too, but Run tests IsFullscreenToggle
  // first and does not ask for its code.
  if (keySymbol >= SDLK_F1 && keySymbol <= SDLK_F12)
    return static_cast<std::uint16_t>(112 + (keySymbol - SDLK_F1));
  switch (keySymbol) {
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_BACKSPACE:
      return std::uint16_t{8};
    case SDLK_TAB:
      return std::uint16_t{9};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return std::uint16_t{13};
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return std::uint16_t{35};
    case SDLK_HOME:
      return std::uint16_t{36};
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return std::uint16_t{45};
    case SDLK_DELETE:
      return std::uint16_t{46};
    default:
      // Without a code, Run drops the key press and the form is not called.
      return std::nullopt;
  }
}

bool IsFullscreenToggle(std::int32_t keySymbol, std::uint16_t modifiers) {
  if (keySymbol == SDLK_F11) return true;
  // KMOD_ALT holds the bits of both Alt keys, so either one is enough.
  return (keySymbol == SDLK_RETURN || keySymbol == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

TShiftState ShiftStateOf(std::uint16_t modifiers) {
  TShiftState shift = 0;
  if (modifiers & KMOD_SHIFT) shift |= ssShift;
  if (modifiers & KMOD_CTRL) shift |= ssCtrl;
  if (modifiers & KMOD_ALT) shift |= ssAlt;
  return shift;
}

std::optional<TMouseButton> MouseButtonOf(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return TMouseButton::mbLeft;
    case SDL_BUTTON_RIGHT:
      return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE:
      return TMouseButton::mbMiddle;
    default:
      // Side buttons end here, and Run drops such a press before it works out the position.
      return std::nullopt;
  }
}
