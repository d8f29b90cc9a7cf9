// Translation of the window system's keys, modifiers and buttons into the game's codes (platform-internal).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Input.h"

// The virtual-key code for a key symbol, by its meaning on the keyboard layout; none for unknown keys.
std::optional<std::uint16_t> VirtualKeyOf(std::int32_t keySymbol);
// F11 and Alt+Enter switch the window to the whole screen and back; the game never sees them.
bool IsFullscreenToggle(std::int32_t keySymbol, std::uint16_t modifiers);
TShiftState ShiftStateOf(std::uint16_t modifiers);
std::optional<TMouseButton> MouseButtonOf(std::uint8_t button);
