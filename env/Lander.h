// The game stepped tick by tick off screen, from a seed and one action a tick, for learning agents.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/drawing/Framebuffer.h"

class TForm1;

// What an agent does in a tick, as the keys act: nothing, Up, Left, Right pressed once before the tick.
enum class LanderAction : int { Nothing = 0, Thrust = 1, Left = 2, Right = 3 };
inline constexpr int kLanderActions = 4;

// The observation's values, in this order (all as float32):
//   ship_x, ship_y      the ship's top-left corner in the picture's pixels (x 6 .. 442, y down)
//   vertical_speed      the fall speed in the game's units, positive falling, negative rising
//   drift               the sideways speed, positive to the right (-0.5, 0 or 0.5)
//   pad_x, pad_y        the pad's place as the game keeps it (x 20 .. 409, y 430 .. 509)
//   level               the thrust level, 1 or 2
//   ticks               the flight ticks of the episode so far
inline constexpr int kObservationSize = 8;
using Observation = std::array<float, kObservationSize>;

// The verdict's rank: 0 while flying or for a lost ship, 1 beginner .. 6 grand master, as the result screen
// names them from the touchdown speed.
int LandingRank(double landingSpeed);
const char* RankName(int rank);

// A step before the first reset or after the episode's end (orvex.ResetNeeded in Python).
class EpisodeNotRunning : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct StepResult {
  Observation observation{};
  double reward = 0;
  bool terminated = false;
  bool truncated = false;
};

// One game window with no window, no sound device and no clock: the form, its handlers, its state and its
// picture, driven as the message loop drives them.
class HeadlessGame {
 public:
  // Starts the window in `assets` (FormCreate) with the pad's draws: first `draws`, then those of
  // ClockSeededRandom(seed) as ORVEX_RANDOM_SEED=seed plays them. Throws std::runtime_error when it cannot start.
  HeadlessGame(const std::string& assets, std::optional<std::uint64_t> seed, std::deque<double> draws = {});
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  void Paint();
  void Key(std::uint16_t key);
  // The timer's next tick, as the loop delivers it; none while the timer is stopped.
  void Tick();
  bool TimerRunning() const;
  const GameState& State() const;
  const Framebuffer& Picture() const;
  TForm1& Form() { return *form_; }
  const TForm1& Form() const { return *form_; }

 private:
  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<TForm1> form_;
};

// An episode of landing: reset starts a game as a player does (the window shown, the level chosen, Space),
// then each step presses the action's key once and runs one tick. Keeps the episode as a recorded game.
class Lander {
 public:
  // `maxTicks` 0 for no limit; `shaping` the weight of the shaping term (0 for the verdict's reward alone).
  Lander(std::string assets, int level, int maxTicks, double shaping);

  void Reset(std::optional<std::uint64_t> seed, const std::vector<double>& draws = {});
  // Throws EpisodeNotRunning before a reset or after the episode's end, std::out_of_range for a bad action.
  StepResult Step(int action);
  Observation Observe() const;
  // The picture as 550 rows of 500 RGB pixels.
  void Render(std::uint8_t* rgb) const;

  bool Started() const { return game_ != nullptr; }
  bool Done() const { return done_; }
  int Ticks() const { return ticks_; }
  int Level() const { return level_; }
  int MaxTicks() const { return maxTicks_; }
  const GameState& State() const;
  const Framebuffer& Picture() const;
  std::optional<std::uint64_t> Seed() const { return seed_; }
  // The episode so far as a recorded game's script (tests/replay's format), without expectations.
  std::string Script() const;
  // The same followed by how the game stands now, as "expect" lines: a recorded game that orvex_replay checks.
  std::string Recording() const;

  // The verdict's reward: -1 for a lost ship, the rank (1 .. 6) for a landing, 0 while flying.
  static double VerdictReward(const GameState& s);
  // The shaping potential: minus the ship's distance from the pad's centre over the field's width, minus the
  // fall speed beyond a landing's 3.0 over 16.
  static double Potential(const GameState& s);

 private:
  void Line(const std::string& line);
  std::string assets_;
  int level_;
  int maxTicks_;
  double shaping_;
  std::unique_ptr<HeadlessGame> game_;
  std::optional<std::uint64_t> seed_;
  std::vector<std::string> script_;
  int pendingTicks_ = 0;
  int ticks_ = 0;
  bool done_ = false;
};

// FNV-1a over the picture's pixels, each as its four bytes from the lowest, as the recorded games keep it.
std::string PictureDigest(const Framebuffer& picture);
// The name the recorded games keep this machine's text rendering's digest under ("Picture.xxxxxxxx").
std::string PictureNameOfRendering();
