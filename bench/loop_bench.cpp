// Measures the message loop with the game in flight (tick precision, presents, CPU) beside two naive
// loops, the idle title screen, the burst after a stall, key-to-screen time, the time from a verdict to its
// cue's first sample, and the program's start-up.
#ifdef _WIN32
#define SDL_MAIN_HANDLED  // the benchmark's own main, a console program
#endif
#include <SDL.h>
#include <SDL_mixer.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/FlightPilot.h"
#ifdef _WIN32
#include "bench/support/WindowsProcess.h"
#endif
#include "platform/app/TApplication.h"
#include "platform/base/Clock.h"
#include "platform/controls/Input.h"
#include "platform/sound/CueFile.h"
#include "platform/sound/MixerSoundDevice.h"
#include "ui/Qorpas.h"

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

enum class Loop : int { Game = 0, NaiveDelay = 1, NaiveSdlTimer = 2 };
const char* NameOf(Loop loop) {
  switch (loop) {
    case Loop::Game:
      return "game loop";
    case Loop::NaiveDelay:
      return "naive: tick per pass + SDL_Delay(1)";
    default:
      return "naive: SDL_AddTimer";
  }
}

enum class Scenario : int {
  Flight = 0,
  Idle = 1,
  Stall = 2,
  Keys = 3,
  PresentCost = 4,
  IdleWithPad = 5,
  Cue = 6,
  LargestCue = 7
};

struct Options {
  double seconds = 3.0;
  bool display = false;  // use the real display ($DISPLAY) instead of the dummy video driver
  std::string rudo;      // the program whose start-up is measured
  int startupRuns = 10;
  bool loops = true;
  std::vector<int> intervals = {1, 2, 10, 16, 60, 99};
  bool flightOnly = false;
  bool idleOnly = false;
  bool soundOnly = false;  // only the idle title screen of the game loop and the sound cue
};

// What one measured run reports to the parent process.
struct Result {
  bool ok = false;
  long long ticks = 0;
  double expected = 0;  // elapsed / interval
  double medianLateMs = 0;
  double p99LateMs = 0;
  double worstLateMs = 0;
  double presentsPerSecond = 0;
  double minPresentGapMs = 0;  // at the resolution of the ticks
  double cpuFraction = 0;      // process CPU time / wall time
  double wallSeconds = 0;
  int longestBurst = 0;  // most ticks in a row, each less than a quarter interval after the one before
  double keyMedianMs = 0;
  double keyWorstMs = 0;
  int refreshHz = 0;
  // Median time of one present, per renderer (accelerated, software on the window's framebuffer), with a
  // clear before the copy and without (as the application presents a picture that fills the window).
  double presentUs[2][2] = {};
  char rendererName[2][24] = {};
  // The sound part of a verdict (the cue's Open and Play), and from its start to the cue's first sample
  // mixed into the device's buffer; CPU of the idle process between two cues.
  double cueCallMedianMs = 0;
  double cueCallWorstMs = 0;
  double firstSampleMedianMs = 0;
  double firstSampleWorstMs = 0;
  double idleBetweenCuesCpu = 0;
};

std::int64_t NowNs() {
  return Clock::Steady().NowNs();
}

#ifdef _WIN32
double CpuSeconds() {
  return WindowsProcessCpuSeconds();
}
#else
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
#endif

// Drives the game's flight tick and notes when each tick ran, what the process spent and what was shown.
class FlightRecorder {
 public:
  FlightRecorder(TForm1& form, int interval, double seconds, bool stall,
                 std::function<std::uint64_t()> presents, std::function<void()> stop)
      : form_(form),
        period_(interval * kNsPerMs),
        seconds_(seconds),
        stall_(stall),
        presents_(std::move(presents)),
        stop_(std::move(stop)) {
    const std::size_t capacity = static_cast<std::size_t>(seconds * 1000.0 / interval) + 1024;
    at_.reserve(capacity);
    due_.reserve(capacity);
    shown_.reserve(capacity);
  }

  // The start of the ideal schedule: tick k is due k intervals after it.
  void StartSchedule(std::int64_t t0) { t0_ = t0; }
  bool Started() const { return t0_ != 0; }
  std::int64_t Period() const { return period_; }

  // One flight tick: noted, the ship kept in the air, then the game's own handler. The deadline is that of
  // the slot of the schedule the tick runs for; by default the next slot in turn (a loop that never skips).
  void Tick(TObject* sender, std::int64_t deadline = -1) {
    if (done_) return;
    const std::int64_t now = NowNs();
    if (at_.empty()) {
      cpu0_ = CpuSeconds();
      StartDrift(form_.State);
    }
    due_.push_back(deadline >= 0 ? deadline : t0_ + static_cast<std::int64_t>(at_.size() + 1) * period_);
    at_.push_back(now);
    shown_.push_back(presents_());
    KeepFlying(form_.State);
    form_.Timer1Timer(sender);
    if (stall_ && !stalled_ && now - t0_ >= 1'000'000'000) {
      stalled_ = true;
      stallIndex_ = at_.size();
      // As a modal box or a suspended machine would.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (now - t0_ >= static_cast<std::int64_t>(seconds_ * 1e9) && !done_) {
      done_ = true;
      cpu1_ = CpuSeconds();
      stop_();
    }
  }
  bool Done() const { return done_; }

  void Fill(Result& r) const {
    if (at_.size() < 2) return;
    r.ok = true;
    r.ticks = static_cast<long long>(at_.size());
    r.expected = static_cast<double>(at_.back() - t0_) / static_cast<double>(period_);
    std::vector<double> late;
    late.reserve(at_.size());
    const std::size_t end = stall_ ? stallIndex_ : at_.size();
    for (std::size_t k = 0; k < end; ++k) late.push_back(static_cast<double>(at_[k] - due_[k]) / 1e6);
    r.medianLateMs = Percentile(late, 0.5);
    r.p99LateMs = Percentile(late, 0.99);
    r.worstLateMs = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
    r.wallSeconds = static_cast<double>(at_.back() - at_.front()) / 1e9;
    r.cpuFraction = (cpu1_ - cpu0_) / r.wallSeconds;
    r.presentsPerSecond = static_cast<double>(shown_.back() - shown_.front()) / r.wallSeconds;
    std::int64_t lastShown = -1;
    std::int64_t minGap = std::numeric_limits<std::int64_t>::max();
    for (std::size_t k = 1; k < at_.size(); ++k) {
      if (shown_[k] == shown_[k - 1]) continue;
      if (shown_[k] - shown_[k - 1] > 1) minGap = 0;
      if (lastShown >= 0) minGap = std::min(minGap, at_[k] - lastShown);
      lastShown = at_[k];
    }
    r.minPresentGapMs =
        minGap == std::numeric_limits<std::int64_t>::max() ? 0 : static_cast<double>(minGap) / 1e6;
    if (stall_) {
      int burst = 1;
      for (std::size_t k = stallIndex_ + 1; k < at_.size() && at_[k] - at_[k - 1] < period_ / 4; ++k) ++burst;
      r.longestBurst = burst;
    }
  }

 private:
  TForm1& form_;
  std::int64_t period_;
  double seconds_;
  bool stall_;
  bool stalled_ = false;
  std::size_t stallIndex_ = 0;
  std::function<std::uint64_t()> presents_;
  std::function<void()> stop_;
  std::int64_t t0_ = 0;
  std::vector<std::int64_t> at_;
  std::vector<std::int64_t> due_;
  std::vector<std::uint64_t> shown_;
  double cpu0_ = 0;
  double cpu1_ = 0;
  bool done_ = false;
};

void PushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

// Measures process CPU and presents over a stretch of the title screen, then ends the loop.
void WatchIdle(double seconds, const std::function<std::uint64_t()>& presents, Result& r) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::int64_t t0 = NowNs();
  const double cpu0 = CpuSeconds();
  const std::uint64_t shown0 = presents();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu1 = CpuSeconds();
  const std::int64_t t1 = NowNs();
  r.wallSeconds = static_cast<double>(t1 - t0) / 1e9;
  r.cpuFraction = (cpu1 - cpu0) / r.wallSeconds;
  r.presentsPerSecond = static_cast<double>(presents() - shown0) / r.wallSeconds;
  r.ok = true;
  PushQuit();
}

// Presses the level keys on the title screen and times each press until the next frame is on screen.
void WatchKeys(const std::function<std::uint64_t()>& presents, Result& r) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<double> latency;
  for (int i = 0; i < 40; ++i) {
    const std::uint64_t before = presents();
    const std::int64_t pressed = NowNs();
    PushKey(i % 2 == 0 ? SDLK_2 : SDLK_1);
    while (presents() == before && NowNs() - pressed < 1'000'000'000)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    latency.push_back(static_cast<double>(NowNs() - pressed) / 1e6);
    // The next press lands at another phase of the refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + 11 * (i % 5)));
  }
  r.keyMedianMs = Percentile(latency, 0.5);
  r.keyWorstMs = *std::max_element(latency.begin(), latency.end());
  r.ok = true;
  PushQuit();
}

int DisplayRefreshHz() {
  SDL_DisplayMode mode;
  return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
}

// The game in the real application loop.
Result RunGameLoop(Scenario scenario, int interval, double seconds, const char* argv0) {
  Result r;
  Application.Initialize(argv0);
  Application.CreateForm(Form1);
  r.refreshHz = DisplayRefreshHz();
  TForm1& form = *Form1;
  auto presents = [] { return Application.PresentCount(); };
  if (scenario == Scenario::IdleWithPad) {
    // A pad that is plugged in before the game starts, as SDL's virtual joystick.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 ||
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                  SDL_CONTROLLER_BUTTON_MAX, 0) < 0)
      return r;
    scenario = Scenario::Idle;
  }
  if (scenario == Scenario::Idle || scenario == Scenario::Keys) {
    std::thread watcher([&] {
      if (scenario == Scenario::Idle) {
        WatchIdle(seconds, presents, r);
      } else {
        WatchKeys(presents, r);
      }
    });
    Application.Run();
    watcher.join();
    return r;
  }
  // The speed a player sets with Page Up / Page Down on the title screen, then Space starts the game.
  form.State.TickInterval = interval;
  form.Timer1.SetInterval(static_cast<unsigned>(interval));
  FlightRecorder recorder(form, interval, seconds, scenario == Scenario::Stall, presents,
                          [] { Application.Terminate(); });
  form.Timer1.OnTimer = [&](TObject* sender) {
    if (!recorder.Started()) recorder.StartSchedule(*form.Timer1.NextDueNs() - 2 * recorder.Period());
    // The timer has moved on to the next slot already: this tick's slot is one interval before it.
    recorder.Tick(sender, form.Timer1.NextDueNs().value_or(0) - recorder.Period());
  };
  PushKey(SDLK_SPACE);
  Application.Run();
  recorder.Fill(r);
  return r;
}

// The two ways SDL can show the picture: the one the application uses (accelerated, software when there
// is none), and SDL's software renderer on the window's own framebuffer, which never starts a GL driver.
enum class Renderer : int { Accelerated = 0, WindowFramebuffer = 1 };

// A window of its own for the naive loops, shown the way the application shows its picture.
struct PlainWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::uint64_t presents = 0;

  bool Open(Renderer which = Renderer::Accelerated) {
    window = SDL_CreateWindow("Orvex", 240, 0, Framebuffer::kWidth, Framebuffer::kHeight, 0);
    if (!window) return false;
    if (which == Renderer::WindowFramebuffer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                Framebuffer::kWidth, Framebuffer::kHeight);
    return texture != nullptr;
  }
  // Clear: black behind the picture first; the application leaves that out when the picture fills the window.
  void Present(const Framebuffer& picture, bool clear = false) {
    SDL_UpdateTexture(texture, nullptr, picture.Data(),
                      Framebuffer::kWidth * static_cast<int>(sizeof(Pixel)));
    if (clear) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    ++presents;
  }
  ~PlainWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

Uint32 PushTickEvent(Uint32 interval, void* /*param*/) {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
  return interval;
}

// The game driven by one of the two naive loops.
Result RunNaiveLoop(Loop loop, Scenario scenario, int interval, double seconds, const char* argv0) {
  Result r;
  Application.Initialize(argv0);
  SDL_InitSubSystem(SDL_INIT_TIMER);
  Application.CreateForm(Form1);
  r.refreshHz = DisplayRefreshHz();
  TForm1& form = *Form1;
  PlainWindow window;
  if (!window.Open()) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    return r;
  }
  std::atomic<std::uint64_t> shown = 0;
  auto presents = [&] { return shown.load(); };
  bool quit = false;
  std::thread watcher;
  const bool flying = scenario == Scenario::Flight || scenario == Scenario::Stall;
  FlightRecorder recorder(form, std::max(interval, 1), seconds, scenario == Scenario::Stall, presents,
                          [&] { quit = true; });
  if (flying) {
    form.State.TickInterval = interval;
    form.Timer1.SetInterval(static_cast<unsigned>(interval));
  } else {
    watcher = std::thread([&] { WatchIdle(seconds, presents, r); });
  }
  form.Repaint();
  window.Present(form.Picture());
  form.PictureShown();
  shown = window.presents;
  SDL_TimerID timer = 0;
  if (flying) {
    std::uint16_t space = VK_SPACE;
    form.FormKeyDown(&form, space, 0);
    recorder.StartSchedule(NowNs());
    if (loop == Loop::NaiveSdlTimer)
      timer = SDL_AddTimer(static_cast<Uint32>(interval), PushTickEvent, nullptr);
  }
  Uint32 lastTick = SDL_GetTicks();
  auto showIfChanged = [&] {
    if (form.Picture().Unshown().Empty()) return;
    window.Present(form.Picture());
    form.PictureShown();
    shown = window.presents;
  };
  while (!quit) {
    SDL_Event event;
    if (loop == Loop::NaiveDelay) {
      while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) quit = true;
      const Uint32 ms = SDL_GetTicks();
      if (flying && ms - lastTick >= static_cast<Uint32>(interval)) {
        lastTick = ms;
        recorder.Tick(&form.Timer1);
      }
      showIfChanged();
      SDL_Delay(1);
    } else {
      if (!SDL_WaitEvent(&event)) break;
      do {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_USEREVENT && !recorder.Done()) recorder.Tick(&form.Timer1);
      } while (!quit && SDL_PollEvent(&event));
      showIfChanged();
    }
  }
  if (timer) SDL_RemoveTimer(timer);
  if (watcher.joinable()) watcher.join();
  if (flying) recorder.Fill(r);
  return r;
}

// The cost of one present of the title screen: upload of the picture and its copy to the window.
Result RunPresentCost(const char* argv0) {
  Result r;
  Application.Initialize(argv0);
  Application.CreateForm(Form1);
  Form1->Repaint();
  for (const Renderer which : {Renderer::Accelerated, Renderer::WindowFramebuffer}) {
    const int w = static_cast<int>(which);
    PlainWindow window;
    if (!window.Open(which)) return r;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window.renderer, &info) == 0)
      std::snprintf(r.rendererName[w], sizeof r.rendererName[w], "%s", info.name);
    for (const bool clear : {true, false}) {
      std::vector<double> us;
      for (int i = 0; i < 300; ++i) {
        const std::int64_t start = NowNs();
        window.Present(Form1->Picture(), clear);
        us.push_back(static_cast<double>(NowNs() - start) / 1e3);
      }
      r.presentUs[w][clear ? 0 : 1] = Percentile(us, 0.5);
    }
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  r.ok = true;
  return r;
}

std::atomic<std::int64_t> firstSoundNs{0};

// Called by the mixer with every buffer it sends to the device: notes when a cue's sound first appears.
void NoteFirstSound(void* /*udata*/, Uint8* stream, int len) {
  if (firstSoundNs.load() != 0) return;
  for (int i = 0; i < len; ++i) {
    if (stream[i] != 0) {
      firstSoundNs.store(NowNs());
      return;
    }
  }
}

// The largest cue the guard accepts (platform/sound/CueFile.h), written to `path` with a tone in it: a file
// of 16 MiB of 24-bit stereo at 96 kHz (29 s), which the sound system decodes into 21 MiB of 32-bit samples
// and the device plays resampled to its 22050 Hz mono.
bool WriteLargestCue(const std::string& path) {
  constexpr std::uint32_t kChannels = 2;
  constexpr std::uint32_t kRate = 96000;
  constexpr std::uint32_t kBlock = kChannels * 3;
  const std::uint32_t data = ((kMostCueBytes - 44) / kBlock) * kBlock;
  std::vector<unsigned char> b(44 + data);
  const auto le = [&b](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  std::memcpy(b.data(), "RIFF", 4);
  le(4, 36 + data, 4);
  std::memcpy(b.data() + 8, "WAVEfmt ", 8);
  le(16, 16, 4);
  le(20, 1, 2);
  le(22, kChannels, 2);
  le(24, kRate, 4);
  le(28, kRate * kBlock, 4);
  le(32, kBlock, 2);
  le(34, 24, 2);
  std::memcpy(b.data() + 36, "data", 4);
  le(40, data, 4);
  for (std::uint32_t at = 0; at < data; at += 3) le(44 + at, (at / 600) % 2 ? 0x200000u : 0xE00000u, 3);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(b.data(), 1, b.size(), out) == b.size();
  return std::fclose(out) == 0 && written;
}

// The verdict's cue (the file at `path`) as the media player plays it `rounds` times, with the process idle
// in between.
Result RunCue(int rounds, const std::string& path) {
  Result r;
  PrepareSoundOutput();
  auto device = MakeMixerSoundDevice();
  std::vector<double> call;
  std::vector<double> first;
  double idleCpu = 0;
  double idleWall = 0;
  for (int i = 0; i < rounds; ++i) {
    // Idle long enough for the cue before (1.2 s) to end and the device to close 2 s later, then measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    const double cpu0 = CpuSeconds();
    const std::int64_t idle0 = NowNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    idleCpu += CpuSeconds() - cpu0;
    idleWall += static_cast<double>(NowNs() - idle0) / 1e9;
    firstSoundNs.store(0);
    const std::int64_t start = NowNs();
    device->Load(path);
    Mix_SetPostMix(NoteFirstSound, nullptr);
    if (!device->Start()) return r;
    call.push_back(static_cast<double>(NowNs() - start) / 1e6);
    while (firstSoundNs.load() == 0 && NowNs() - start < 2'000'000'000)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (firstSoundNs.load() == 0) return r;
    first.push_back(static_cast<double>(firstSoundNs.load() - start) / 1e6);
  }
  Mix_SetPostMix(nullptr, nullptr);
  device->Unload();
  r.cueCallMedianMs = Percentile(call, 0.5);
  r.cueCallWorstMs = *std::max_element(call.begin(), call.end());
  r.firstSampleMedianMs = Percentile(first, 0.5);
  r.firstSampleWorstMs = *std::max_element(first.begin(), first.end());
  r.idleBetweenCuesCpu = idleCpu / idleWall;
  r.ok = true;
  return r;
}

// One measurement, in the fresh process Measure started for it.
Result RunOne(Loop loop, Scenario scenario, int interval, const Options& options, const char* argv0) {
  // a first look (--seconds under 2, as bench.sh --quick) plays the cue 3 times instead of 10
  const int rounds = options.seconds < 2.0 ? 3 : 10;
  if (scenario == Scenario::LargestCue) {
    const std::string largest =
        (std::filesystem::temp_directory_path() /
         ("orvex-largest-cue-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
          ".wav"))
            .string();
    const Result r = WriteLargestCue(largest) ? RunCue(rounds, largest) : Result{};
    std::remove(largest.c_str());
    return r;
  }
  return scenario == Scenario::Cue           ? RunCue(rounds, std::string(ORVEX_ASSETS_DIR) + "/rudo02.wav")
         : scenario == Scenario::PresentCost ? RunPresentCost(argv0)
         : loop == Loop::Game                ? RunGameLoop(scenario, interval, options.seconds, argv0)
                                             : RunNaiveLoop(loop, scenario, interval, options.seconds, argv0);
}

#ifdef _WIN32
// Windows has no fork: the program starts itself again with --one LOOP SCENARIO INTERVAL SECONDS DISPLAY
// FILE, which runs that measurement and writes its result to FILE.
int MeasureInChild(char** argv) {
  Options options;
  const Loop loop = static_cast<Loop>(std::atoi(argv[0]));
  const Scenario scenario = static_cast<Scenario>(std::atoi(argv[1]));
  const int interval = std::atoi(argv[2]);
  options.seconds = std::atof(argv[3]);
  options.display = std::atoi(argv[4]) != 0;
  if (!options.display) _putenv_s("SDL_VIDEODRIVER", "dummy");
  _putenv_s("SDL_AUDIODRIVER", "dummy");
  if (!WindowsSetWorkingFolder(ORVEX_ASSETS_DIR)) return 2;
  const std::string self = WindowsThisProgram();
  const Result r = RunOne(loop, scenario, interval, options, self.c_str());
  std::FILE* file = std::fopen(argv[5], "wb");
  if (!file) return 3;
  const bool written = std::fwrite(&r, sizeof r, 1, file) == 1;
  return std::fclose(file) == 0 && written ? 0 : 3;
}

Result Measure(Loop loop, Scenario scenario, int interval, const Options& options, const char* /*argv0*/) {
  const std::string file = WindowsTemporaryFile();
  if (file.empty()) return {};
  std::fflush(stdout);
  const int status = WindowsRunThisProgram(
      {"--one", std::to_string(static_cast<int>(loop)), std::to_string(static_cast<int>(scenario)),
       std::to_string(interval), std::to_string(options.seconds), options.display ? "1" : "0", file});
  Result r;
  Result got;
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    if (std::fread(&got, sizeof got, 1, in) == 1) r = got;
    std::fclose(in);
  }
  WindowsRemoveFile(file);
  if (status != 0) r.ok = false;
  return r;
}
#else
// Runs one measurement in a fresh process, so that each starts from the same state.
Result Measure(Loop loop, Scenario scenario, int interval, const Options& options, const char* argv0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!options.display) setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(ORVEX_ASSETS_DIR) != 0) _exit(2);
    const Result r = RunOne(loop, scenario, interval, options, argv0);
    const ssize_t written = write(fds[1], &r, sizeof r);
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 3);
  }
  close(fds[1]);
  Result r;
  Result got;
  if (read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) r = got;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
  return r;
}
#endif

double Ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

void PrintFlightHeader() {
  std::printf("%-38s %4s %9s %10s %8s %8s %8s %8s %9s %8s\n", "loop", "ms", "ticks", "expected", "count%",
              "med ms", "p99 ms", "worst ms", "present/s", "CPU%");
}

void PrintFlight(Loop loop, int interval, const Result& r) {
  if (!r.ok) {
    std::printf("%-38s %4d  (run failed)\n", NameOf(loop), interval);
    return;
  }
  std::printf("%-38s %4d %9lld %10.1f %8.3f %8.3f %8.3f %8.3f %9.1f %8.2f\n", NameOf(loop), interval, r.ticks,
              r.expected, 100.0 * static_cast<double>(r.ticks) / r.expected, r.medianLateMs, r.p99LateMs,
              r.worstLateMs, r.presentsPerSecond, 100.0 * r.cpuFraction);
}

// How precisely this machine wakes a sleeping thread: the floor under any loop's lateness.
void PrintSleepFloor() {
  std::vector<double> over;
  std::int64_t next = NowNs();
  for (int i = 0; i < 3000; ++i) {
    next += kNsPerMs;
    std::this_thread::sleep_for(std::chrono::nanoseconds(next - NowNs()));
    over.push_back(static_cast<double>(NowNs() - next) / 1e6);
  }
  std::printf(
      "== Wake-up precision of this machine (3000 sleeps to 1 ms steps, no SDL): late by median %.3f ms, "
      "p99 %.3f ms, worst %.3f ms\n\n",
      Percentile(over, 0.5), Percentile(over, 0.99), *std::max_element(over.begin(), over.end()));
}

// The idle title screen in the three loops, and in the game loop with a pad plugged in.
void RunIdle(const Options& options, const char* argv0) {
  const Loop loops[] = {Loop::Game, Loop::NaiveDelay, Loop::NaiveSdlTimer};
  std::printf("\n== Idle title screen (no timer), %.1f s\n", options.seconds);
  Result idle[3];
  for (const Loop loop : loops) {
    const Result r = Measure(loop, Scenario::Idle, 0, options, argv0);
    idle[static_cast<int>(loop)] = r;
    if (!r.ok) {
      std::printf("%-38s (run failed)\n", NameOf(loop));
      continue;
    }
    std::printf("%-38s CPU %6.3f%%  presents/s %6.2f\n", NameOf(loop), 100.0 * r.cpuFraction,
                r.presentsPerSecond);
  }
  std::printf("CPU ratio naive / game loop: SDL_Delay(1) %.2fx, SDL_AddTimer %.2fx\n",
              Ratio(idle[1].cpuFraction, idle[0].cpuFraction),
              Ratio(idle[2].cpuFraction, idle[0].cpuFraction));
  const Result withPad = Measure(Loop::Game, Scenario::IdleWithPad, 0, options, argv0);
  if (withPad.ok) {
    std::printf("%-38s CPU %6.3f%%  presents/s %6.2f\n", "game loop, a pad plugged in",
                100.0 * withPad.cpuFraction, withPad.presentsPerSecond);
  } else {
    std::printf("game loop, a pad plugged in: (run failed)\n");
  }
}

// The verdict's sound cue after the device has been idle, and the CPU between cues; then the same with the
// largest cue accepted in its place.
void PrintCue(const Options& options, const char* argv0) {
  std::printf(
      "\n== Sound cue (rudo02.wav, dummy audio driver), 10 times (3 for a first look) with 5 s idle before "
      "each: the verdict's Open and Play, and from there to the first sample mixed\n");
  const Result cue = Measure(Loop::Game, Scenario::Cue, 0, options, argv0);
  if (cue.ok) {
    std::printf(
        "Open + Play: median %.3f ms, worst %.3f ms; to the first sample: median %.2f ms, worst %.2f ms\n",
        cue.cueCallMedianMs, cue.cueCallWorstMs, cue.firstSampleMedianMs, cue.firstSampleWorstMs);
    std::printf("CPU in the last second of each idle stretch: %.3f%%\n", 100.0 * cue.idleBetweenCuesCpu);
  } else {
    std::printf("sound cue: (run failed)\n");
  }
  const Result largest = Measure(Loop::Game, Scenario::LargestCue, 0, options, argv0);
  if (largest.ok) {
    std::printf(
        "The largest cue accepted (16 MiB, 24-bit stereo at 96 kHz, 29 s), the same way: Open + Play: median "
        "%.3f ms, worst %.3f ms; to the first sample: median %.2f ms, worst %.2f ms\n",
        largest.cueCallMedianMs, largest.cueCallWorstMs, largest.firstSampleMedianMs,
        largest.firstSampleWorstMs);
  } else {
    std::printf("the largest cue: (run failed)\n");
  }
}

void RunLoops(const Options& options, const char* argv0) {
  if (options.idleOnly) {
    RunIdle(options, argv0);
    return;
  }
  const Loop loops[] = {Loop::Game, Loop::NaiveDelay, Loop::NaiveSdlTimer};
  PrintSleepFloor();
  const Result present = Measure(Loop::Game, Scenario::PresentCost, 0, options, argv0);
  if (present.ok) {
    std::printf("== One present of the picture (upload, copy to the window, show), median of 300:\n");
    const char* what[2] = {"accelerated renderer", "software renderer on the window framebuffer"};
    for (int w = 0; w < 2; ++w)
      std::printf("  %-44s (%s): %6.0f us with a clear first, %6.0f us without\n", what[w],
                  present.rendererName[w], present.presentUs[w][0], present.presentUs[w][1]);
    std::printf("\n");
  }
  if (options.soundOnly) {
    const Result idle = Measure(Loop::Game, Scenario::Idle, 0, options, argv0);
    std::printf("== Idle title screen, game loop, %.1f s: CPU %.3f%%%s\n", options.seconds,
                100.0 * idle.cpuFraction, idle.ok ? "" : " (run failed)");
    PrintCue(options, argv0);
    return;
  }
  std::printf("== Flight, %.1f s per run (%s video driver)\n", options.seconds,
              options.display ? "real" : "dummy");
  std::printf(
      "count%% = ticks / (elapsed / interval); lateness of each tick against the deadline of the slot of "
      "the\n"
      "schedule it runs for (a skipped slot shows in count%%, a late one here; a loop that drifts falls ever "
      "further behind its slots)\n");
  PrintFlightHeader();
  const std::vector<int>& intervals = options.intervals;
  std::vector<Result> game(intervals.size());
  std::vector<Result> naive[2] = {std::vector<Result>(intervals.size()),
                                  std::vector<Result>(intervals.size())};
  int refresh = 0;
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    for (const Loop loop : loops) {
      const Result r = Measure(loop, Scenario::Flight, intervals[i], options, argv0);
      PrintFlight(loop, intervals[i], r);
      if (loop == Loop::Game) {
        game[i] = r;
        refresh = r.refreshHz;
      } else {
        naive[static_cast<int>(loop) - 1][i] = r;
      }
    }
  }
  std::printf("display refresh reported by SDL: %d Hz (the loop assumes 60 Hz when it reports 0)\n", refresh);
  std::printf("shortest gap between two presents of the game loop at %d ms (at tick resolution): %.3f ms\n",
              intervals[0], game[0].minPresentGapMs);

  std::printf("\n== Naive loop / game loop, per interval\n");
  std::printf("%4s | %-44s | %-44s\n", "ms", "tick-per-pass + SDL_Delay(1)", "SDL_AddTimer");
  std::printf("%4s | %10s %10s %10s %10s | %10s %10s %10s %10s\n", "", "ticks", "worst late", "presents",
              "CPU", "ticks", "worst late", "presents", "CPU");
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const Result& g = game[i];
    std::printf("%4d |", intervals[i]);
    for (const Result& n : {naive[0][i], naive[1][i]}) {
      std::printf(" %9.3fx %9.1fx %9.2fx %9.2fx |",
                  Ratio(static_cast<double>(n.ticks) / n.expected, static_cast<double>(g.ticks) / g.expected),
                  Ratio(n.worstLateMs, g.worstLateMs), Ratio(n.presentsPerSecond, g.presentsPerSecond),
                  Ratio(n.cpuFraction, g.cpuFraction));
    }
    std::printf("\n");
  }
  if (options.flightOnly) return;

  RunIdle(options, argv0);

  std::printf(
      "\n== Stall of 300 ms inside a tick 1 s into a flight at 10 ms: longest run of back-to-back ticks "
      "afterwards\n");
  for (const Loop loop : loops) {
    Options stallRun = options;
    stallRun.seconds = std::max(options.seconds, 2.0);  // the stall comes 1 s into the flight
    const Result r = Measure(loop, Scenario::Stall, 10, stallRun, argv0);
    if (!r.ok) {
      std::printf("%-38s (run failed)\n", NameOf(loop));
      continue;
    }
    std::printf("%-38s burst %3d ticks, ticks %lld of %.1f expected\n", NameOf(loop), r.longestBurst, r.ticks,
                r.expected);
  }

  PrintCue(options, argv0);

  std::printf("\n== Key press on the title screen until the next frame is on screen (40 presses)\n");
  const Result keys = Measure(Loop::Game, Scenario::Keys, 0, options, argv0);
  if (keys.ok) {
    std::printf("game loop: median %.2f ms, worst %.2f ms\n", keys.keyMedianMs, keys.keyWorstMs);
  } else {
    std::printf("game loop: (run failed)\n");
  }
}

#ifndef _WIN32
// What starting SDL's game controllers costs in a fresh process with its display open; the game does it
// after its first frame is on screen.
void RunPadStart(const Options& options) {
  std::vector<double> ms;
  for (int i = 0; i < options.startupRuns; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      if (!options.display) setenv("SDL_VIDEODRIVER", "dummy", 1);
      double took = -1;
      if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        const std::int64_t t0 = NowNs();
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) took = static_cast<double>(NowNs() - t0) / 1e6;
      }
      const ssize_t written = write(fds[1], &took, sizeof took);
      _exit(written == static_cast<ssize_t>(sizeof took) ? 0 : 3);
    }
    close(fds[1]);
    double took = -1;
    if (read(fds[0], &took, sizeof took) != static_cast<ssize_t>(sizeof took)) took = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (took < 0) {
      std::printf("starting the game controllers failed in run %d\n", i);
      return;
    }
    ms.push_back(took);
  }
  std::printf("game controllers start (after the first frame): median %.2f ms, worst %.2f ms\n",
              Percentile(ms, 0.5), *std::max_element(ms.begin(), ms.end()));
}

// Starts the program with ORVEX_EXIT_AFTER_FIRST_FRAME=1 and reads when its first frame was on screen.
void RunStartup(const Options& options) {
  std::vector<double> first;
  std::vector<double> whole;
  std::vector<double> rss;
  for (int i = 0; i < options.startupRuns; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::int64_t launched = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], STDERR_FILENO);
      if (!options.display) setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("ORVEX_EXIT_AFTER_FIRST_FRAME", "1", 1);
      if (chdir(ORVEX_ASSETS_DIR) != 0) _exit(2);
      execl(options.rudo.c_str(), options.rudo.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string err;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::int64_t ended = NowNs();
    const auto at = err.find("first frame presented at monotonic ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
      std::printf("start-up run %d failed: %s\n", i, err.c_str());
      return;
    }
    const long long presented =
        std::atoll(err.c_str() + at + std::strlen("first frame presented at monotonic "));
    first.push_back(static_cast<double>(presented - launched) / 1e6);
    whole.push_back(static_cast<double>(ended - launched) / 1e6);
    rss.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  std::printf("== Start-up of %s, %d runs (%s video driver)\n", options.rudo.c_str(), options.startupRuns,
              options.display ? "real" : "dummy");
  std::printf("launch to first frame on screen: median %.1f ms, worst %.1f ms (first run %.1f ms)\n",
              Percentile(first, 0.5), *std::max_element(first.begin(), first.end()), first.front());
  std::printf("launch to process exit:          median %.1f ms, worst %.1f ms\n", Percentile(whole, 0.5),
              *std::max_element(whole.begin(), whole.end()));
  std::printf("peak resident memory:            median %.1f MB, worst %.1f MB\n", Percentile(rss, 0.5),
              *std::max_element(rss.begin(), rss.end()));
  RunPadStart(options);
}

#endif

void Usage(const char* argv0) {
  std::fprintf(stderr,
               "usage: %s [--seconds S] [--intervals 1,2,...] [--flight-only | --idle-only | --sound-only]\n"
               "          [--display]\n"
               "          [--startup PATH_TO_RUDO [--runs N] [--no-loops]]\n"
               "  --seconds S   length of each loop run (default 3)\n"
               "  --intervals L the tick intervals in ms to fly at (default 1,2,10,16,60,99)\n"
               "  --flight-only only the flight runs and their ratios\n"
               "  --idle-only   only the idle title screen, also with a pad plugged in\n"
               "  --sound-only  only the idle title screen and the sound cue\n"
               "  --display     use the display in $DISPLAY instead of SDL's dummy video driver\n"
               "  --startup P   also time the program P from launch to its first frame, and its peak memory\n"
               "  --no-loops    only the start-up measurement\n",
               argv0);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc == 8 && std::string(argv[1]) == "--one") return MeasureInChild(argv + 2);
#endif
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      options.seconds = std::atof(argv[++i]);
    } else if (arg == "--display") {
      options.display = true;
    } else if (arg == "--startup" && i + 1 < argc) {
#ifdef _WIN32
      std::fprintf(stderr, "--startup is not measured on Windows\n");
      return 2;
#else
      char* full = realpath(argv[++i], nullptr);
      if (!full) {
        std::fprintf(stderr, "no program at %s\n", argv[i]);
        return 2;
      }
      options.rudo = full;
      std::free(full);
#endif
    } else if (arg == "--runs" && i + 1 < argc) {
      options.startupRuns = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-loops") {
      options.loops = false;
    } else if (arg == "--sound-only") {
      options.soundOnly = true;
    } else if (arg == "--flight-only") {
      options.flightOnly = true;
    } else if (arg == "--idle-only") {
      options.idleOnly = true;
    } else if (arg == "--intervals" && i + 1 < argc) {
      options.intervals.clear();
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 1 || v > 99) {
          Usage(argv[0]);
          return 2;
        }
        options.intervals.push_back(static_cast<int>(v));
        p = *end == ',' ? end + 1 : end;
      }
      if (options.intervals.empty()) {
        Usage(argv[0]);
        return 2;
      }
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (options.display && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "--display needs DISPLAY to be set\n");
    return 2;
  }
#ifndef _WIN32
  if (!options.rudo.empty()) RunStartup(options);
#endif
  if (options.loops) RunLoops(options, argv[0]);
  return 0;
}
