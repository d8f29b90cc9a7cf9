// The error box: a small window of the program's own with the message, an error icon and an OK button.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/ErrorBoxLayout.h"

// How a box ended: closed by the person (OK, Return, Space, Esc, its close button), or by a request to end
// the program (SIGTERM, SIGINT, the session ending), or it could not be shown at all (why says why).
struct ErrorBoxResult {
  bool shown = false;
  bool quitRequested = false;
  std::string why;
};

// What closes the box, read from the events that come while it is up (the loop's event records): Return,
// the keypad's Enter, Space or Esc pressed (not held) after the box came up, whichever window has the keys;
// the left button pressed and released on OK; the box's close button. Nothing else closes it. A close key
// already down when the box came up closes it only once it has been released: SDL forgets the keys held
// when the focus moves to the box (it sends their key-ups just before the old window's focus-lost), and
// the held key's next repeat then comes as a fresh press, so those key-ups do not count as a release. A key
// the window system holds down though SDL never heard of it (pressed while another program had the keyboard)
// is held too; SDL sends no key-up for it, so it counts as released once the window system has it up.
class ErrorBoxCloser {
 public:
  // For the box's window (the window system's id), OK at `ok`, put on screen at `shownAt` (milliseconds of
  // the clock that stamps the events), the keys down as SDL's keyboard state has them now, and `system`,
  // those the window system has down (where it can say).
  ErrorBoxCloser(std::uint32_t window, BoxButton ok, std::uint32_t shownAt,
                 const std::optional<std::vector<std::int32_t>>& system);
  // The same with the keys (the window system's key codes) that were down when the box came up.
  ErrorBoxCloser(std::uint32_t window, BoxButton ok, std::uint32_t shownAt, std::vector<std::int32_t> down)
      : window_(window), ok_(ok), shownAt_(shownAt), held_(std::move(down)) {}
  // True when the event closes the box.
  bool Closes(const void* event);
  // Whether a key down from before the box has not been released yet.
  bool Holding() const { return !held_.empty(); }
  // Called after each event, and at least every kHeldLookMs while Holding(), with the keys the window system
  // has down now: a held key that is not among them has been released.
  void StillDown(const std::vector<std::int32_t>& down);
  static constexpr int kHeldLookMs = 10;

 private:
  bool OnButton(int x, int y) const;
  bool Held(std::int32_t key) const;
  std::uint32_t window_;
  BoxButton ok_;
  std::uint32_t shownAt_;
  std::vector<std::int32_t> held_;      // down from before the box, not yet released
  std::vector<std::int32_t> released_;  // held keys whose key-up came last, unless a focus-lost follows
  bool pressedOnButton_ = false;        // the left button went down on OK and has not come up yet
};

// The window the box is modal to, while the loop runs it: `window` (the loop's window handle) gets the
// keyboard focus back when a box closes; `opening` is called as a box comes up (the loop puts what its
// handler has drawn so far on screen); `events` is offered every event of another window that comes while a
// box is open (the loop shows its window's exposed parts from the picture as drawn), true when it took it.
// Cleared with an owner of no window. A box shown while there is none owes the focus to the next window named
// here.
struct ErrorBoxOwner {
  void* window = nullptr;
  std::function<void()> opening;
  std::function<bool(const void* event)> events;
};
void SetErrorBoxOwner(ErrorBoxOwner owner);

// Shows the box over the open display and waits, handling no other window's input meanwhile, until it is
// closed. Window events of other windows that the owner does not take are handed back to the event queue
// afterwards.
ErrorBoxResult RunErrorBox(const std::string& caption, const std::string& message);

// The error box: message, error icon, one OK button; also written to stderr, and when no box can be shown,
// why not. The box is shown only when a real display is open, so that nothing ever waits for a person
// without one. A request to end the program while it is open (SIGTERM, SIGINT) ends the box, and the result
// says so: ending the program is the caller's to do.
ErrorBoxResult ShowErrorBox(const std::string& caption, const std::string& message);
