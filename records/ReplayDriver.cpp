// The replay of a kept game in the window, driven from the message loop's passes and its timer's ticks.
#include "records/ReplayDriver.h"

#include <map>
#include <stdexcept>

#include "ui/Qorpas.h"

namespace {

// Parses a recorded script into steps and plays them on the form. ParseReplay sets apart the seed
// and the draws needed at start-up, which the generator from ReplacementRandom gives out. Idle
// then runs steps until a tick line of the watched part, where it stops and leaves the ticks to
// the loop: TickMayRun lets them through, Ticked counts them, and the next Idle goes on after the
// last. The members next_, ticksLeft_ and fast_ carry this state between the calls.
const std::map<std::string, std::uint16_t>& KeyCodes() {
  static const std::map<std::string, std::uint16_t> codes = {
      {"Space", VK_SPACE},   {"Up", VK_UP}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"PageUp", VK_PRIOR},
      {"PageDown", VK_NEXT}, {"S", 'S'},    {"1", '1'},        {"2", '2'},          {"Esc", VK_ESCAPE}};
  return codes;
}

std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
    const std::size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

bool WholeNumber(const std::string& word, long min, long max, long& value) {
  // Nine characters, a minus sign included, fit a long, so stol cannot throw; a lone "-" is
  // refused below.
  if (word.empty() || word.size() > 9) return false;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size() || word.find_first_not_of("0123456789", i) != std::string::npos) return false;
  value = std::stol(word);
  return value >= min && value <= max;
}

}  // namespace

ReplayScript ParseReplay(const std::vector<std::string>& lines, std::size_t from) {
  ReplayScript script;
  bool startUp = true;
  script.watchedFrom = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> w = WordsOf(lines[n]);
    auto bad = [&](const std::string& why) {
      return std::runtime_error("its line " + std::to_string(n + 1) + " (\"" + lines[n] + "\") " + why);
    };
    // Taken before blank lines and comments are skipped, since from counts every line. For "seed
    // 7", "key S", "tick 5", "key S" and from 3, two steps exist by then, so watchedFrom is 2, the
    // second key.
    if (n == from) script.watchedFrom = script.steps.size();
    if (w.empty() || w[0][0] == '#') continue;
    ReplayStep step;
    long value = 0;
    if (w[0] == "draws") {
      if (w.size() < 2) throw bad("has no draw");
      for (std::size_t i = 1; i < w.size(); ++i) {
        std::size_t used = 0;
        double r = -1;
        try {
          r = std::stod(w[i], &used);
        } catch (const std::exception&) {
          // No word is empty, so 0 never equals its length and the check below refuses the draw.
          used = 0;
        }
        // Written as a negation so that a NaN, which fails both comparisons, is refused as well;
        // "0.5x" fails because only 3 of its 4 characters are used.
        if (used != w[i].size() || !(r >= 0 && r < 1))
          throw bad("has a draw that is not a number from 0 up to 1");
        step.draws.push_back(r);
      }
      if (startUp) {
        script.startDraws.insert(script.startDraws.end(), step.draws.begin(), step.draws.end());
        // Leaves startUp set, so several draws lines in a row all go to the start.
        continue;
      }
      step.kind = ReplayStep::Kind::Draws;
    } else if (w[0] == "seed") {
      if (!startUp || w.size() != 2 || !WholeNumber(w[1], 0, 999999999, value))
        throw bad("is not a seed before every other line");
      script.seed = static_cast<std::uint64_t>(value);
      continue;
    } else if (w[0] == "screen") {
      continue;  // a test's check of the picture: nothing to play
    } else if (w[0] == "paint") {
      if (w.size() != 1) throw bad("has more than paint");
      step.kind = ReplayStep::Kind::Paint;
    } else if (w[0] == "key") {
      if (w.size() < 2 || w.size() > 3 || KeyCodes().count(w[1]) == 0) throw bad("names no key of the game");
      if (w.size() == 3 && !WholeNumber(w[2], 1, 100000, value)) throw bad("has no count from 1 to 100000");
      step.kind = ReplayStep::Kind::Key;
      step.key = KeyCodes().at(w[1]);
      step.count = w.size() == 3 ? static_cast<int>(value) : 1;
    } else if (w[0] == "click") {
      long x = 0;
      long y = 0;
      if (w.size() < 3 || w.size() > 4 || !WholeNumber(w[1], -1000, 1000, x) ||
          !WholeNumber(w[2], -1000, 1000, y))
        throw bad("is not click X Y [left|right|middle]");
      step.kind = ReplayStep::Kind::Click;
      step.x = static_cast<int>(x);
      step.y = static_cast<int>(y);
      if (w.size() == 4) {
        if (w[3] == "right")
          step.button = TMouseButton::mbRight;
        else if (w[3] == "middle")
          step.button = TMouseButton::mbMiddle;
        else if (w[3] != "left")
          throw bad("names no mouse button");
      }
    } else if (w[0] == "tick") {
      if (w.size() > 2 || (w.size() == 2 && !WholeNumber(w[1], 1, 100000, value)))
        throw bad("has no count from 1 to 100000");
      step.kind = ReplayStep::Kind::Tick;
      step.count = w.size() == 2 ? static_cast<int>(value) : 1;
    } else {
      throw bad("is not a line of a recorded game");
    }
    // Reached only by lines that became steps; from here on a seed is an error and draws are
    // queued at their own place in the script.
    startUp = false;
    script.steps.push_back(step);
  }
  if (from >= lines.size()) script.watchedFrom = 0;
  return script;
}

// The form's generator: the script's draws in order, then those of its seed (the clock's without one).
class ReplayDriver::Draws final : public RandomSource {
 public:
  explicit Draws(std::deque<double> start, std::optional<std::uint64_t> seed)
      : queue(std::move(start)), then(seed) {}
  void Randomize() override { then.Randomize(); }
  double Random() override {
    // Queued draws go first, and Randomize does not touch them; the seeded generator takes over
    // only while the queue is empty.
    if (queue.empty()) return then.Random();
    const double r = queue.front();
    queue.pop_front();
    return r;
  }
  std::deque<double> queue;
  ClockSeededRandom then;
};

ReplayDriver::ReplayDriver(ReplayScript script, std::function<TForm1*()> form, std::function<void()> leave)
    : script_(std::move(script)), form_(std::move(form)), leave_(std::move(leave)) {}

std::unique_ptr<RandomSource> ReplayDriver::ReplacementRandom() {
  auto draws = std::make_unique<Draws>(script_.startDraws, script_.seed);
  // The plain pointer is kept before ownership goes to the caller, so that later draws lines can
  // still reach the queue; it is valid only as long as the caller keeps the generator.
  draws_ = draws.get();
  return draws;
}

bool ReplayDriver::TickMayRun() {
  return fast_ || ticksLeft_ > 0;
}

bool ReplayDriver::Busy() {
  const TForm1* form = form_();
  // Otherwise busy means Idle has something to do now: a step to run, or a tick line to close
  // because its timer stopped.
  if (!form || Ended()) return false;
  // a tick line whose timer has stopped ends at once
  return ticksLeft_ == 0 || !form->Timer1.NextDueNs();
}

void ReplayDriver::Ticked() {
  // For "tick 3" the count goes 3, 2, 1, 0, and only the last moves next_ past the line. Fast
  // ticks are not counted, as Idle has already moved on.
  if (!fast_ && ticksLeft_ > 0 && --ticksLeft_ == 0) ++next_;
}

void ReplayDriver::RunStep(const ReplayStep& step) {
  TForm1& form = *form_();
  switch (step.kind) {
    case ReplayStep::Kind::Draws:
      if (draws_) draws_->queue.insert(draws_->queue.end(), step.draws.begin(), step.draws.end());
      break;
    case ReplayStep::Kind::Paint:
      form.Repaint();
      break;
    case ReplayStep::Kind::Key:
      for (int i = 0; i < step.count; ++i) form.KeyDown(step.key, 0);
      break;
    case ReplayStep::Kind::Click:
      form.MouseDown(step.button, 0, step.x, step.y);
      break;
    case ReplayStep::Kind::Tick:
      break;
  }
}

void ReplayDriver::Idle() {
  TForm1* form = form_();
  if (!form) return;
  if (ticksLeft_ > 0) {
    if (form->Timer1.NextDueNs()) return;
    ticksLeft_ = 0;  // the timer stopped before the line's last tick: the rest pass without one
    ++next_;
  }
  while (!Ended()) {
    const ReplayStep& step = script_.steps[next_];
    if (step.kind != ReplayStep::Kind::Tick) {
      // Moved on before the step runs, so a pass of the loop made from inside it would not play
      // the same step twice.
      ++next_;
      RunStep(step);
      continue;
    }
    if (!form->Timer1.NextDueNs()) {
      ++next_;  // the timer is stopped: its ticks pass without one
      continue;
    }
    if (next_ >= script_.watchedFrom) {
      // the game's own speed: the loop runs the ticks when due, and holds them back after the last
      ticksLeft_ = step.count;
      return;
    }
    // before the kept game: its ticks at once, each on its own deadline
    ++next_;
    // While this is set, TickMayRun says yes and Ticked leaves next_ alone.
    fast_ = true;
    for (int i = 0; i < step.count; ++i) {
      // Asked anew each round, because a tick can move the deadline or stop the timer; once
      // stopped, the line's other ticks are dropped.
      const auto due = form->Timer1.NextDueNs();
      if (!due) break;
      form->Timer1.RunDue(*due);
    }
    fast_ = false;
  }
}

bool ReplayDriver::KeyBeyondGame(std::uint16_t key) {
  // Answers true for every key; Esc also calls leave_, if one was given.
  if (key == VK_ESCAPE && leave_) leave_();
  return true;
}
