// Where there is no X11 (Wayland, Windows, the browser), SDL's keyboard state is all there is to ask.
#include "platform/window/SystemKeyboardState.h"

std::optional<std::vector<std::int32_t>> CloseKeysDownInWindowSystem(void* /*window*/) {
  return std::nullopt;
}
