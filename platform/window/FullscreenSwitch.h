// When the window goes to the whole screen and back: one change at a time, however fast the key comes.
//
// A window manager answers a change of the fullscreen state long after it is asked (a few milliseconds under
// openbox, more on a busy machine). A second change asked before the first has been answered is taken
// against a window halfway between the two: its place is read while it still covers the screen, and the
// window comes back to a wrong place or stays flagged fullscreen at its own size. So a change is started only
// once the one before has arrived (the window is as it asked) or its deadline has passed (a window manager
// that ignores it); presses in between only flip what is wanted, and the window follows once it is free.
#pragma once

#include <cstdint>
#include <optional>

class FullscreenSwitch {
 public:
  // How long a change is waited for before the next one may start.
  static constexpr std::int64_t kAnswerNs = 1'000'000'000;

  enum class Change { None, Enter, Leave };
  // What the window does now: whether the change before it is done (so the window is at rest as it asked),
  // and the change to start now, if any.
  struct Step {
    bool settled = false;
    Change start = Change::None;
    bool operator==(const Step&) const = default;
  };

  // The toggle pressed at `now`: the change to start at once, or none while one is on its way.
  Change Toggle(std::int64_t now);
  // The window looked at, at `now`: `arrived` whether it is as the change on its way asked.
  Step Look(bool arrived, std::int64_t now);

  // The change just started could not be asked for: the window stays as it was, and so does what is wanted.
  void Refused();

  // Whether the change started last was to the whole screen (what the window is or is becoming).
  bool Fullscreen() const { return asked_; }
  // Whether the toggle's presses so far want the whole screen.
  bool Wanted() const { return wanted_; }
  // When the change on its way is given up waiting for; none when none is.
  std::optional<std::int64_t> Deadline() const { return deadline_; }

 private:
  Change Start(std::int64_t now);

  bool wanted_ = false;
  bool asked_ = false;
  std::optional<std::int64_t> deadline_;
};
