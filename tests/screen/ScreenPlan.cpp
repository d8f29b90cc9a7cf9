// Plays a script on the off-screen game and notes what a real screen must be sent and must show.
#include "screen/ScreenPlan.h"

#include <stdexcept>

#include "support/GameFixture.h"

std::vector<ScreenStep> PlanOf(const Recording& recording) {
  std::vector<ScreenStep> steps;
  bool flying = false;
  bool ended = false;
  long long flightMs = 0;
  Play(recording, [&](const std::string& line, Game& game) {
    const std::vector<std::string> w = Words(line);
    if (ended || w.empty() || w[0][0] == '#' || w[0] == "seed") return;
    if (w[0] == "draws")
      throw std::runtime_error("a real screen cannot be given draws, the game draws its pads: use seed N: " +
                               line);
    const bool wasFlying = flying;
    const TTimer& timer = game.form().Timer1;
    flying = timer.Enabled();
    if (w[0] == "key") {
      const int times = w.size() > 2 ? std::stoi(w[2]) : 1;
      for (int i = 0; i < times; ++i) steps.push_back({ScreenStep::Kind::Key, w[1], 0, 0, 0, {}, {}, line});
    } else if (w[0] == "click") {
      const ClickAt at = ClickOf(w, line);
      steps.push_back({ScreenStep::Kind::Click, at.button, at.x, at.y, 0, {}, {}, line});
    } else if (w[0] == "tick" && wasFlying && flying) {
      // the ticks of a flight that goes on, each an interval of the timer; one that ends in them is waited
      // for as the rest that follows
      flightMs += static_cast<long long>(w.size() > 1 ? std::stoi(w[1]) : 1) * timer.Interval();
      steps.push_back({ScreenStep::Kind::Pace, {}, 0, 0, flightMs, {}, {}, line});
    } else if (w[0] == "screen") {
      steps.push_back({ScreenStep::Kind::Check,
                       {},
                       0,
                       0,
                       0,
                       line.substr(line.find_first_not_of(" \t", line.find("screen") + 6)),
                       {},
                       line});
    }
    if (flying && !wasFlying) {
      flightMs = 0;
      steps.push_back({ScreenStep::Kind::Flight, {}, 0, 0, 0, {}, {}, line});
    }
    // the game ends on this line (Esc): nothing is left on the screen to wait for
    ended = game.endRequests > 0;
    // a check changes nothing: the rest before it still stands
    if (!flying && !ended && w[0] != "screen")
      steps.push_back({ScreenStep::Kind::Rest, {}, 0, 0, 0, {}, game.picture(), line});
  });
  return steps;
}
