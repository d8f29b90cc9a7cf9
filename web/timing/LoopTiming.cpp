// Measures in a browser how well the game's own loop keeps the tick schedule: a flight at one interval for
// some seconds, the ship kept in the air, and the ticks counted set against elapsed time / interval.
//   timing INTERVAL_MS SECONDS   prints one line "ORVEX-TIMING {...}" and ends
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/FlightPilot.h"
#include "platform/app/TApplication.h"
#include "platform/base/Clock.h"
#include "platform/controls/Input.h"
#include "ui/Qorpas.h"

int main(int argc, char** argv) {
  const int interval = std::clamp(argc > 1 ? std::atoi(argv[1]) : 10, 1, 99);
  const double seconds = std::clamp(argc > 2 ? std::atof(argv[2]) : 3.0, 0.5, 60.0);
  const std::int64_t period = std::int64_t{interval} * 1'000'000;
  Application.Initialize(argv[0]);
  Application.CreateForm(Form1);
  TForm1& form = *Form1;
  GameState& s = form.State;
  s.TickInterval = interval;
  form.Timer1.SetInterval(static_cast<unsigned>(interval));

  std::vector<std::int64_t> at;
  std::vector<double> late;
  at.reserve(static_cast<std::size_t>(seconds * 1000.0 / interval) + 1024);
  late.reserve(at.capacity());
  std::int64_t start = 0;
  bool done = false;
  form.Timer1.OnTimer = [&](TObject* sender) {
    if (done) return;
    const std::int64_t now = Clock::Steady().NowNs();
    // The timer has moved on to the next slot already: this tick's slot is one interval before it.
    const std::int64_t slot = form.Timer1.NextDueNs().value_or(now + period) - period;
    if (at.empty()) start = slot - period;
    at.push_back(now);
    late.push_back(static_cast<double>(now - slot) / 1e6);
    KeepFlying(s);
    form.Timer1Timer(sender);
    if (now - start >= static_cast<std::int64_t>(seconds * 1e9)) {
      done = true;
      Application.Terminate();
    }
  };
  StartDrift(s);
  form.KeyDown(VK_SPACE, TShiftState{});
  Application.Run();

  const double expected =
      at.empty() ? 0 : static_cast<double>(at.back() - start) / static_cast<double>(period);
  std::printf(
      "ORVEX-TIMING {\"interval\": %d, \"ticks\": %zu, \"expected\": %.1f, \"percent\": %.2f, "
      "\"medianLateMs\": %.2f, \"p99LateMs\": %.2f, \"worstLateMs\": %.2f, \"elapsedS\": %.3f}\n",
      interval, at.size(), expected, expected > 0 ? 100.0 * static_cast<double>(at.size()) / expected : 0.0,
      Percentile(late, 0.5), Percentile(late, 0.99), Percentile(late, 1.0),
      at.empty() ? 0.0 : static_cast<double>(at.back() - start) / 1e9);
  std::fflush(stdout);
  return 0;
}
