// Gamepads as a second keyboard: the d-pad, the left stick and a few buttons press the game's keys.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// The key a pad button gives, by the game controller numbering of buttons (south 0, east 1, west 2, north 3,
// back 4, guide 5, start 6, left stick 7, right stick 8, left shoulder 9, right shoulder 10, d-pad up 11,
// down 12, left 13, right 14); none for a button without one.
std::optional<std::uint16_t> KeyOfPadButton(int button);

// The left stick's pushes as key presses, one a push: a press when the stick leaves the middle towards a
// direction, the next only after it came back to the middle or turned to the other side.
class StickKeys {
 public:
  // Of the axis range -32768 .. 32767: a push counts beyond this, and has ended once back within kRelease.
  static constexpr int kPush = 16000;
  static constexpr int kRelease = 8000;

  // A move of one axis of a pad (0: left stick sideways, 1: left stick up and down, negative up).
  std::optional<std::uint16_t> Moved(int pad, int axis, int value);
  // The pad left: its pushes are forgotten, so that a pad plugged in again starts from the middle.
  void Forget(int pad);

 private:
  std::map<std::pair<int, int>, int> pushed_;  // per pad and axis: -1, 0 or +1
};

// The game controllers plugged in: each opened when it arrives, closed when it leaves.
class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // How often the pads are read while one is plugged in (most pads report at 125 Hz), and how often a new
  // one is looked for otherwise.
  static constexpr std::int64_t kPadPollNs = 8'000'000;
  static constexpr std::int64_t kPlugPollNs = 2'000'000'000;

  // Starts the window system's game controllers; pads already plugged in then arrive like new ones. False
  // when it cannot, and the game goes on with the keyboard alone.
  bool Start();
  // Whether Start succeeded.
  bool Started() const { return started_; }
  // Reads the pads when it is time (their presses and plugs then wait as events); returns when to come
  // back, in the same clock's nanoseconds.
  std::int64_t PollIfDue(std::int64_t nowNs);

  // Called by the loop on a pad's arrival (by its device index): opens it, once however often it arrives.
  void Arrived(int deviceIndex);
  // Called by the loop when a pad leaves (by its instance number): closes it and forgets its stick.
  void Removed(int pad);
  // The key a button press of an open pad gives; none for a pad not open or a button without one.
  std::optional<std::uint16_t> ButtonDown(int pad, int button) const;
  // The key a stick move of an open pad gives (see StickKeys); none for a pad not open or no new push.
  std::optional<std::uint16_t> AxisMoved(int pad, int axis, int value);
  // How many pads are open.
  int Count() const { return static_cast<int>(open_.size()); }

 private:
  struct Pad;
  std::map<int, std::unique_ptr<Pad>> open_;  // by the pad's instance number
  StickKeys stick_;
  bool started_ = false;
  std::int64_t nextPollNs_ = 0;
};
