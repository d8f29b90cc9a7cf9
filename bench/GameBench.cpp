// Time per call of the game's handlers and drawing on the real canvas, font and pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"
#include "support/GameFixture.h"

namespace {

// Times each call on its own as well, so that the slowest call and the 99th percentile are reported
// next to the mean that the library measures.
class CallTimes {
 public:
  explicit CallTimes(benchmark::State& state) : state_(state) { samples_.reserve(1 << 16); }
  template <class Call>
  void Time(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    if (samples_.size() < samples_.capacity())
      samples_.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  ~CallTimes() {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    state_.counters["p50_us"] = samples_[samples_.size() / 2];
    state_.counters["p99_us"] = samples_[samples_.size() * 99 / 100];
    state_.counters["max_us"] = samples_.back();
  }

 private:
  benchmark::State& state_;
  std::vector<double> samples_;
};

// A game that has started: the title texts gone, the ship under way.
std::unique_ptr<Game> FlyingGame() {
  auto game = std::make_unique<Game>();
  game->Paint();
  game->Key(VK_SPACE);
  return game;
}

// Mid-field at the highest speeds a game reaches before the ground: both passes take their most steps.
void PutAtHighSpeed(GameState& s) {
  s.Outcome = 0;
  s.ShipX = 250;
  s.ShipY = 200;
  s.VertDir = 1;
  s.VertSpeed = 7.5;
  s.HorzDir = 3;
  s.HorzSpeed = 0.5;
}

void BM_FlightTickHighSpeed(benchmark::State& state) {
  auto game = FlyingGame();
  CallTimes times(state);
  for (auto _ : state) {
    PutAtHighSpeed(game->state());
    times.Time([&] { game->Tick(); });
  }
  if (game->state().Outcome != 0 || game->state().ShipY != 231)
    state.SkipWithError("the tick did not fly as set up");
  benchmark::DoNotOptimize(game->picture().Data());
}
BENCHMARK(BM_FlightTickHighSpeed);

// The tick that touches down on the pad and gives the verdict (sound off).
void BM_FlightTickLanding(benchmark::State& state) {
  auto game = FlyingGame();
  GameState& s = game->state();
  CallTimes times(state);
  for (auto _ : state) {
    s.Outcome = 0;
    s.AwaitingStart = false;
    s.ShipX = s.PadX;
    s.ShipY = s.PadY - 27;
    s.VertDir = 1;
    s.VertSpeed = 1.0;
    s.HorzSpeed = 0;
    s.HorzDir = 2;
    times.Time([&] { game->Tick(); });
  }
  if (s.Outcome != 2) state.SkipWithError("the ship did not land");
}
BENCHMARK(BM_FlightTickLanding);

// A tick of the crash animation: arg 1 is a tick that draws the first blast picture, arg 0 one that draws
// nothing.
void BM_CrashFrameTick(benchmark::State& state) {
  auto game = FlyingGame();
  GameState& s = game->state();
  s.ShipY = 300;
  s.Outcome = 1;
  const bool draws = state.range(0) == 1;
  CallTimes times(state);
  for (auto _ : state) {
    s.BlastTick = draws ? 0 : 1;
    times.Time([&] { game->Tick(); });
  }
  if (s.BlastTick != (draws ? 1 : 2)) state.SkipWithError("the animation did not advance");
}
BENCHMARK(BM_CrashFrameTick)->ArgName("draws")->Arg(1)->Arg(0);

// The verdict with the sounds off: rank text, speed, prompt and speed indicator.
void BM_Verdict(benchmark::State& state) {
  auto game = FlyingGame();
  GameState& s = game->state();
  s.SoundState = "Off";
  CallTimes times(state);
  for (auto _ : state) {
    s.LandingSpeed = 1.5;
    s.AwaitingStart = false;
    times.Time([&] { game->form().qor02(); });
  }
  if (s.Score != 150) state.SkipWithError("unexpected verdict score");
  if (!game->sound->calls.empty()) state.SkipWithError("a sound was asked for");
}
BENCHMARK(BM_Verdict);

// Times the verdict of a landing at 1.5 again and again, the sounds on, from a game just started.
void TimeVerdictsWithSound(benchmark::State& state, Game& game) {
  game.Paint();
  game.Key(VK_SPACE);
  GameState& s = game.state();
  s.SoundState = "On";
  CallTimes times(state);
  for (auto _ : state) {
    s.LandingSpeed = 1.5;
    s.AwaitingStart = false;
    times.Time([&] { game.form().qor02(); });
  }
  if (!game.errors.empty()) state.SkipWithError(game.errors.front().c_str());
}

// The verdict with the sounds on, through the real mixer on the dummy audio device: the cue's file is read
// each time.
void BM_VerdictSoundOn(benchmark::State& state) {
  Game game(ORVEX_ASSETS_DIR, {0.5, 0.5}, MakeMixerSoundDevice());
  TimeVerdictsWithSound(state, game);
}
BENCHMARK(BM_VerdictSoundOn);

// Cues the sound system accepts, each with the most work of one kind: resampling from a high rate, many
// bytes, float samples; their samples are converted as they play, so the verdict's time hardly depends on
// them. The largest accepted cue is measured from the verdict to its first sample in loop_bench.cpp.
struct AcceptedCue {
  const char* name;
  std::uint16_t tag;  // 1 integer PCM, 3 float
  int channels;
  std::uint32_t rate;
  int bits;
  std::uint32_t frames;
};
constexpr AcceptedCue kAcceptedCues[] = {
    {"4 s, 16-bit stereo at 48 kHz", 1, 2, 48000, 16, 4 * 48000},
    {"1 MiB, 16-bit stereo at 96 kHz (2.7 s)", 1, 2, 96000, 16, ((1u << 20) - 44) / 4},
    {"4 s, 8-bit mono at 22050 Hz (the device's rate)", 1, 1, 22050, 8, 4 * 22050},
    {"1 MiB, float stereo at 32 kHz (4 s)", 3, 2, 32000, 32, 4 * 32000},
    {"1 MiB, 8-bit mono at 262 kHz (4 s)", 1, 1, 262000, 8, 4 * 262000},
    {"16 MiB, 16-bit stereo at 96 kHz (44 s), the largest file", 1, 2, 96000, 16, ((16u << 20) - 44) / 4},
};

void WriteAcceptedCue(const std::string& path, const AcceptedCue& c) {
  const std::uint32_t block = static_cast<std::uint32_t>(c.channels * c.bits / 8);
  const std::uint32_t data = c.frames * block;
  std::vector<char> b(44 + data, 0);
  const auto le = [&b](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::copy_n("RIFF", 4, b.begin());
  le(4, 36 + data, 4);
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  le(16, 16, 4);
  le(20, c.tag, 2);
  le(22, static_cast<std::uint32_t>(c.channels), 2);
  le(24, c.rate, 4);
  le(28, c.rate * block, 4);
  le(32, block, 2);
  le(34, static_cast<std::uint32_t>(c.bits), 2);
  std::copy_n("data", 4, b.begin() + 36);
  le(40, data, 4);
  // A tone, so that nothing can be skipped as silence.
  for (std::uint32_t f = 0; f < c.frames; ++f) {
    const double v = (f / 50) % 2 ? 0.5 : -0.5;
    for (int ch = 0; ch < c.channels; ++ch) {
      const std::size_t at =
          44 + static_cast<std::size_t>(f) * block + static_cast<std::size_t>(ch * c.bits / 8);
      if (c.tag == 3) {
        const float sample = static_cast<float>(v);
        std::memcpy(&b[at], &sample, 4);
      } else if (c.bits == 16) {
        le(at, static_cast<std::uint32_t>(static_cast<std::int16_t>(v * 32767)), 2);
      } else {
        b[at] = static_cast<char>(128 + static_cast<int>(v * 127));
      }
    }
  }
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// The verdict with the sounds on, its cue (rudo01.wav) one of the accepted cues above.
void BM_VerdictWorstAcceptedCue(benchmark::State& state) {
  const AcceptedCue& cue = kAcceptedCues[state.range(0)];
  state.SetLabel(cue.name);
  TempFolder folder;
  folder.CopyAssets({"rudo01.wav"});
  WriteAcceptedCue(folder.path + "/rudo01.wav", cue);
  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  TimeVerdictsWithSound(state, game);
}
BENCHMARK(BM_VerdictWorstAcceptedCue)->ArgName("cue")->DenseRange(0, std::size(kAcceptedCues) - 1);

// The full repaint in each state of the game: 0 title, 1 flight, 2 lost, 3 landed.
void BM_Repaint(benchmark::State& state) {
  auto game = std::make_unique<Game>();
  GameState& s = game->state();
  switch (state.range(0)) {
    case 0:
      state.SetLabel("title");
      break;
    case 1:
      state.SetLabel("flight");
      game->Key(VK_SPACE);
      s.ShipY = 200;
      break;
    case 2:
      state.SetLabel("lost");
      s.AwaitingStart = true;
      s.Outcome = 1;
      s.ShipY = s.GroundY;
      s.LandingSpeed = 18.0;
      break;
    default:
      state.SetLabel("landed");
      s.AwaitingStart = true;
      s.Outcome = 2;
      s.ShipY = s.PadY - 26;
      s.LandingSpeed = 1.5;
      break;
  }
  CallTimes times(state);
  for (auto _ : state) times.Time([&] { game->Paint(); });
  if (!game->sound->calls.empty()) state.SkipWithError("a repaint asked for a sound");
  benchmark::DoNotOptimize(game->picture().Data());
}
BENCHMARK(BM_Repaint)->ArgName("state")->DenseRange(0, 3);

// The status line at the top, as a sound or level change redraws it.
void BM_StatusLine(benchmark::State& state) {
  Game game;
  game.Paint();
  CallTimes times(state);
  for (auto _ : state) times.Time([&] { game.form().DrawStatusLine(); });
  if (!AtRestingState(game.form().Canvas)) state.SkipWithError("the status line changed the canvas settings");
}
BENCHMARK(BM_StatusLine);

// One TextOut of a text the game draws at that size (points).
void BM_TextOut(benchmark::State& state) {
  Game game;
  TCanvas& canvas = game.form().Canvas;
  const int points = static_cast<int>(state.range(0));
  const std::string text = points == 10
                               ? std::string(TForm1::kCreditText) + "    Version 1.4      <S>ound   Off"
                           : points == 18 ? "Press Space to begin..."
                                          : "  60";
  canvas.Font.Size = points;
  CallTimes times(state);
  for (auto _ : state) times.Time([&] { canvas.TextOut(200 - points * 8, 300, text); });
  state.SetLabel(std::to_string(canvas.TextWidth(text)) + " x " + std::to_string(canvas.TextHeight(text)) +
                 " px");
}
BENCHMARK(BM_TextOut)->ArgName("points")->Arg(10)->Arg(18)->Arg(23);

// A text never drawn before: the font draws its glyphs (the first time a verdict speed is shown).
void BM_TextOutFirstTime(benchmark::State& state) {
  Game game;
  TCanvas& canvas = game.form().Canvas;
  canvas.Font.Size = static_cast<int>(state.range(0));
  unsigned n = 0;
  char text[32];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "(%u.00)", ++n);
    canvas.TextOut(200, 300, text);
  }
}
BENCHMARK(BM_TextOutFirstTime)->ArgName("points")->Arg(18);

}  // namespace

int main(int argc, char** argv) {
  // The real mixer needs an audio device; the dummy one keeps the benchmark silent and device-free.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
