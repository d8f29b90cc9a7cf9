// A soak of the real program: the message loop runs headless at TickInterval 1 with the sound on, while a
// timer thread pushes random keys and clicks from a seeded generator; it reports and checks resident memory,
// open file handles and sound channels across thousands of cues. Usage: orvex_soak ASSETS [seconds] [seed].
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/app/TApplication.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"
#include "support/BadFiles.h"
#include "support/SdlEvents.h"
#include "ui/Qorpas.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back to catch late uses; a small hold keeps resident memory a
// measure of the game's own. ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=8";
}
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=8";
}
#endif
#endif

namespace {

struct Counters {
  std::atomic<long> loads{0};
  std::atomic<long> started{0};
  std::atomic<long> events{0};
  std::atomic<long> errors{0};
  std::atomic<int> mostPlaying{0};
  std::atomic<int> warmHandles{0};
  std::atomic<int> mostHandles{0};
  std::atomic<std::int64_t> warmResident{0};
  std::atomic<std::int64_t> mostResident{0};
};
Counters counters;

// The machine's sound system, counting the cues and the channels that play at once.
class CountingSound final : public SoundDevice {
 public:
  explicit CountingSound(std::unique_ptr<SoundDevice> inner) : inner_(std::move(inner)) {}
  void Load(const std::string& path) override {
    ++counters.loads;
    inner_->Load(path);
  }
  bool Start() override {
    const bool started = inner_->Start();
    if (started) ++counters.started;
    counters.mostPlaying = std::max(counters.mostPlaying.load(), PlayingSoundCues());
    return started;
  }
  void Unload() override { inner_->Unload(); }

 private:
  std::unique_ptr<SoundDevice> inner_;
};

// The game's window exactly as the program builds it, but for the counting sound system.
class SoakForm : public TForm1 {
 public:
  SoakForm()
      : TForm1(TextRenderer::Shared(), Application.LoopClock(),
               std::make_unique<CountingSound>(MakeMixerSoundDevice()),
               std::make_unique<ClockSeededRandom>()) {}
};

std::mt19937 generator;

void PushKey(SDL_Keycode key) {
  Push(KeyDownEvent(key));
}

void PushClick() {
  // anywhere in the window, the status line most often, but never the sound switch: the sound must stay on
  std::uniform_int_distribution<int> anyX(-5, 505);
  std::uniform_int_distribution<int> anyY(-5, 555);
  std::uniform_int_distribution<int> statusY(0, 20);
  int x = 0;
  int y = 0;
  do {
    x = anyX(generator);
    y = generator() % 2 ? statusY(generator) : anyY(generator);
  } while (x >= 340 && x <= 420 && y >= 3 && y <= 17);
  const auto button = static_cast<Uint8>(SDL_BUTTON_LEFT + generator() % 3);
  const auto clicks = static_cast<Uint8>(1 + generator() % 2);
  Push(ButtonDownEvent(button, x, y, clicks));
}

// Every key but Esc (which ends the program), S (the sound must stay on) and Page Up (the ticks stay at 1
// ms).
Uint32 InjectInput(Uint32 interval, void*) {
  const auto roll = generator() % 100;
  if (roll < 25) {
    PushKey(SDLK_SPACE);
  } else if (roll < 55) {
    PushKey(SDLK_UP);
  } else if (roll < 65) {
    PushKey(SDLK_LEFT);
  } else if (roll < 75) {
    PushKey(SDLK_RIGHT);
  } else if (roll < 80) {
    PushKey(SDLK_1);
  } else if (roll < 85) {
    PushKey(SDLK_2);
  } else if (roll < 88) {
    PushKey(SDLK_PAGEDOWN);
  } else if (roll < 91) {
    PushKey(SDLK_a);
  } else {
    PushClick();
  }
  ++counters.events;
  return interval;
}

Uint32 Sample(Uint32 interval, void*) {
  const std::int64_t resident = ResidentBytes();
  const int handles = OpenFileHandles();
  // the first sample comes after a second of play, once every text size has opened its font file
  if (counters.warmResident == 0) {
    counters.warmResident = resident;
    counters.warmHandles = handles;
  }
  counters.mostResident = std::max(counters.mostResident.load(), resident);
  counters.mostHandles = std::max(counters.mostHandles.load(), handles);
  return interval;
}

Uint32 EndSoak(Uint32, void*) {
  Push(QuitEvent());
  return 0;
}

double Mib(std::int64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ASSETS [seconds] [seed] [allowed growth in MiB]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
  const double allowedGrowthMib = argc > 4 ? std::atof(argv[4]) : 16;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  generator.seed(seed);

  Application.Initialize("rudo");
  Application.ErrorSink = [](const std::string& caption, const std::string& message) {
    ++counters.errors;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
  };
  SoakForm* form = nullptr;
  Application.CreateForm(form);
  Form1 = form;
  if (form->State.ShipImage == nullptr || form->State.TitleImage == nullptr || counters.errors > 0) {
    std::fprintf(stderr, "soak: the game did not start in %s\n", argv[1]);
    return 2;
  }
  form->State.TickInterval = 1;
  form->Timer1.SetInterval(1);
  form->State.SoundState = "On";

  const std::int64_t startResident = ResidentBytes();
  const int startHandles = OpenFileHandles();
  SDL_InitSubSystem(SDL_INIT_TIMER);
  const SDL_TimerID input = SDL_AddTimer(2, InjectInput, nullptr);
  const SDL_TimerID sample = SDL_AddTimer(1000, Sample, nullptr);
  const SDL_TimerID end = SDL_AddTimer(static_cast<Uint32>(seconds) * 1000, EndSoak, nullptr);
  Application.Run();
  SDL_RemoveTimer(input);
  SDL_RemoveTimer(sample);
  SDL_RemoveTimer(end);
  SDL_Delay(5);  // a timer callback still running finishes

  const std::int64_t endResident = ResidentBytes();
  const int endHandles = OpenFileHandles();
  const std::int64_t warm = counters.warmResident ? counters.warmResident.load() : startResident;
  const int warmHandles = counters.warmResident ? counters.warmHandles.load() : startHandles;
  std::printf(
      "soak: %d s, seed %u, %ld input events, %ld cues opened, %ld played, at most %d channel(s) at once\n",
      seconds, seed, counters.events.load(), counters.loads.load(), counters.started.load(),
      counters.mostPlaying.load());
  std::printf(
      "soak: resident memory %.1f MiB at start, %.1f MiB after 1 s, %.1f MiB at the end (most %.1f MiB)\n",
      Mib(startResident), Mib(warm), Mib(endResident), Mib(counters.mostResident));
  std::printf("soak: open file handles %d at start, %d after 1 s, %d at the end (most %d)\n", startHandles,
              warmHandles, endHandles, counters.mostHandles.load());

  bool ok = true;
  auto check = [&ok](bool holds, const char* what) {
    if (!holds) std::printf("soak FAILED: %s\n", what);
    ok = ok && holds;
  };
  check(counters.started > 0, "no cue played");
  check(counters.errors == 0, "errors were reported");
  check(counters.mostPlaying <= 1, "more than one cue played at once: a previous cue was not closed");
  check(endHandles <= warmHandles, "file handles were left open");
  check(Mib(endResident - warm) <= allowedGrowthMib, "resident memory grew");
  std::fflush(stdout);
  return ok ? 0 : 1;
}
