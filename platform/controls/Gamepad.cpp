// Game controllers through SDL: plugged in and out at any time, their presses turned into the game's keys.
#include "platform/controls/Gamepad.h"

#include <SDL.h>

#include <limits>

#include "platform/controls/Input.h"

namespace {
constexpr std::uint16_t kKeyS = 'S';
constexpr std::uint16_t kKey1 = '1';
constexpr std::uint16_t kKey2 = '2';
}  // namespace

std::optional<std::uint16_t> KeyOfPadButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return VK_RIGHT;
    case SDL_CONTROLLER_BUTTON_START:
      return VK_SPACE;
    case SDL_CONTROLLER_BUTTON_BACK:
      return kKeyS;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return kKey1;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return kKey2;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint16_t> StickKeys::Moved(int pad, int axis, int value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
  int& pushed = pushed_[{pad, axis}];
  const int side = value > kPush ? 1 : value < -kPush ? -1 : 0;
  if (side == 0) {
    if (value >= -kRelease && value <= kRelease) pushed = 0;
    return std::nullopt;
  }
  if (side == pushed) return std::nullopt;
  pushed = side;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return side < 0 ? VK_LEFT : VK_RIGHT;
  if (side < 0) return VK_UP;
  return std::nullopt;  // down: the game has no key for it
}

void StickKeys::Forget(int pad) {
  std::erase_if(pushed_, [pad](const auto& entry) { return entry.first.first == pad; });
}

struct Gamepads::Pad {
  SDL_GameController* controller = nullptr;
  ~Pad() {
    if (controller) SDL_GameControllerClose(controller);
  }
};

Gamepads::Gamepads() = default;

Gamepads::~Gamepads() {
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start() {
  if (started_) return true;
  // Left to itself, SDL reads the pads at every look for events, and with a pad plugged in it gives up
  // sleeping until the next event for a check every millisecond; the loop reads them on its own schedule.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
  return started_;
}

std::int64_t Gamepads::PollIfDue(std::int64_t nowNs) {
  if (!started_) return std::numeric_limits<std::int64_t>::max();
  if (nowNs >= nextPollNs_) {
    SDL_GameControllerUpdate();
    nextPollNs_ = nowNs + (open_.empty() ? kPlugPollNs : kPadPollNs);
  }
  return nextPollNs_;
}

void Gamepads::Arrived(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const int pad = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  auto& slot = open_[pad];
  if (slot) {  // already open: SDL counts each open, so this one is closed again
    SDL_GameControllerClose(controller);
    return;
  }
  slot = std::make_unique<Pad>();
  slot->controller = controller;
  nextPollNs_ = 0;  // read it from now on at the pads' pace
}

void Gamepads::Removed(int pad) {
  open_.erase(pad);
  stick_.Forget(pad);
}

std::optional<std::uint16_t> Gamepads::ButtonDown(int pad, int button) const {
  if (!open_.contains(pad)) return std::nullopt;
  return KeyOfPadButton(button);
}

std::optional<std::uint16_t> Gamepads::AxisMoved(int pad, int axis, int value) {
  if (!open_.contains(pad)) return std::nullopt;
  return stick_.Moved(pad, axis, value);
}
