// Translation of the window system's keys, modifiers and buttons into the game's codes (platform-internal).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/controls/Input.h"

// The virtual-key code for a key symbol, by its meaning on the keyboard layout; none for unknown keys.
std::optional<std::uint16_t> VirtualKeyOf(std::int32_t keySymbol);
// F11 and Alt+Enter switch the window to the whole screen and back; the game never sees them.
bool IsFullscreenToggle(std::int32_t keySymbol, std::uint16_t modifiers);
// The Shift, Ctrl and Alt keys held among the window system's modifiers (either side of each).
TShiftState ShiftStateOf(std::uint16_t modifiers);
// The game's mouse button for the window system's button number; none for others (wheel, side buttons).
std::optional<TMouseButton> MouseButtonOf(std::uint8_t button);
