// Which close keys of the error box the window system itself holds down right now, past what SDL heard.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Of Return, the keypad's Enter, Space and Esc (as SDL's key codes), those the X server has down now (a round
// trip on the display of `window`, an SDL window): a key pressed while another program had the keyboard is
// down there though SDL never heard of it. None where the window system cannot be asked (not X11).
std::optional<std::vector<std::int32_t>> CloseKeysDownInWindowSystem(void* window);
