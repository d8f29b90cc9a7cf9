// The real message loop, headless, flying game after game with the sound on through the machine's sound system,
// for the tests of a sound server that goes away: each flight is held aloft for a while, then lands or is lost
// at the speed of each cue in turn (its verdict plays the cue), and the next game starts at once. Every tick of
// the flight timer is checked against its schedule.
//
//   orvex_sound_flight ASSETS INTERVAL [ALOFT_MS]
//
// INTERVAL is the ticks' milliseconds, ALOFT_MS how long a flight is held aloft (2000: longer than every cue,
// so that each plays whole). Prints "verdict N CUE NS" at each verdict (NS: the steady clock's nanoseconds,
// CLOCK_MONOTONIC, when its tick began), "skipped N ..." where the timer dropped deadlines (ticks due that never
// ran: the loop was held up for more than the few ticks it catches up), and once the loop ends (SIGTERM,
// SIGINT) "ticks T skipped in flight F after a verdict A verdicts V errors E": A counts those dropped in a lost
// ship's blast, whose ticks run on after its verdict. Exits 1 when a flight's deadline was dropped or an error
// was shown.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/app/LoopWatcher.h"
#include "platform/app/TApplication.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"
#include "ui/Qorpas.h"

namespace {

struct Landing {
  const char* file;
  double touchdown;  // the falling speed before the last tick's gravity
};
constexpr Landing kLandings[] = {{"rudo00.wav", 0.75}, {"rudo01.wav", 2.0}, {"rudo02.wav", 3.5}};

class FlightForm : public TForm1 {
 public:
  FlightForm()
      : TForm1(TextRenderer::Shared(), Application.LoopClock(), MakeMixerSoundDevice(),
               std::make_unique<ClockSeededRandom>()) {}
};

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Holds each flight aloft, then sets up its landing, and starts the next game once the timer has stopped.
class Flights final : public LoopWatcher {
 public:
  Flights(TForm1& form, int interval, int aloftMs)
      : form_(form), aloftTicks_(aloftMs / interval) {}

  bool TickMayRun() override {
    tickStartNs_ = SteadyNs();
    return true;
  }
  void Ticked() override {
    ++ticks_;
    GameState& s = form_.State;
    const std::optional<std::int64_t> due = form_.Timer1.NextDueNs();
    const std::int64_t periodNs = std::int64_t{form_.Timer1.Interval()} * 1'000'000;
    if (due && lastDue_) {
      const std::int64_t skipped = (*due - *lastDue_) / periodNs - 1;
      if (skipped > 0) {
        std::printf("skipped %lld after the tick %d of game %ld%s\n", static_cast<long long>(skipped), aloft_,
                    verdicts_ + (verdictTold_ ? 0 : 1), verdictTold_ ? ", after its verdict" : "");
        (verdictTold_ ? skippedAfterVerdict_ : skippedInFlight_) += skipped;
      }
    }
    lastDue_ = due;
    if (s.Outcome != 0 && !verdictTold_) {
      verdictTold_ = true;
      std::printf("verdict %ld %s %lld\n", ++verdicts_, kLandings[landing_].file,
                  static_cast<long long>(tickStartNs_));
      std::fflush(stdout);
      landing_ = (landing_ + 1) % std::size(kLandings);
      return;
    }
    if (s.Outcome != 0) return;
    if (++aloft_ < aloftTicks_) {
      s.ShipX = s.PadX;
      s.ShipY = s.PadY - 200;
      s.VertDir = 1;
      s.VertSpeed = 0;
      return;
    }
    // the next tick lands on the pad's centre at the cue's speed
    s.ShipX = s.PadX;
    s.ShipY = s.PadY - 27;
    s.VertDir = 1;
    s.VertSpeed = kLandings[landing_].touchdown;
  }
  // A game over (the timer stopped): the next one starts at the loop's next pass.
  bool Busy() override { return !form_.Timer1.Enabled(); }
  void Idle() override {
    if (form_.Timer1.Enabled() || !form_.State.AwaitingStart) return;
    std::uint16_t space = VK_SPACE;
    form_.FormKeyDown(&form_, space, 0);
    lastDue_.reset();
    aloft_ = 0;
    verdictTold_ = false;
  }

  long ticks_ = 0;
  long skippedInFlight_ = 0;
  long skippedAfterVerdict_ = 0;  // in a lost ship's blast, whose ticks the timer runs on
  long verdicts_ = 0;

 private:
  TForm1& form_;
  int aloftTicks_;
  std::optional<std::int64_t> lastDue_;
  std::int64_t tickStartNs_ = 0;
  int aloft_ = 0;
  std::size_t landing_ = 0;
  bool verdictTold_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ASSETS INTERVAL [ALOFT_MS]\n", argv[0]);
    return 2;
  }
  const int interval = std::atoi(argv[2]);
  const int aloftMs = argc > 3 ? std::atoi(argv[3]) : 2000;
  if (interval < 1 || aloftMs < interval) {
    std::fprintf(stderr, "%s: the interval must be at least 1 ms and the flight at least a tick\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  Application.Initialize("rudo");
  long errors = 0;
  Application.ErrorSink = [&errors](const std::string& caption, const std::string& message) {
    ++errors;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
  };
  FlightForm* form = nullptr;
  Application.CreateForm(form);
  Form1 = form;
  if (form->State.ShipImage == nullptr || errors > 0) {
    std::fprintf(stderr, "%s: the game did not start in %s\n", argv[0], argv[1]);
    return 2;
  }
  form->State.TickInterval = interval;
  form->Timer1.SetInterval(static_cast<unsigned>(interval));
  form->State.SoundState = "On";
  Flights flights(*form, interval, aloftMs);
  WatchLoop(&flights);
  Application.Run();
  WatchLoop(nullptr);
  std::printf("ticks %ld skipped in flight %ld after a verdict %ld verdicts %ld errors %ld\n", flights.ticks_,
              flights.skippedInFlight_, flights.skippedAfterVerdict_, flights.verdicts_, errors);
  return flights.skippedInFlight_ == 0 && errors == 0 ? 0 : 1;
}
