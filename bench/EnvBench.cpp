// Steps per second of the headless game for learning agents: the bare game, one episode, 64 at once.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "env/Lander.h"
#include "env/LanderBatch.h"
#include "platform/controls/Input.h"

namespace {

// The same actions for every kind of stepping, and the same policy as bench/env_bench.py's: 30% nothing, 40%
// thrust, 15% each side.
std::vector<int> Actions() {
  std::mt19937 rng(1);
  std::discrete_distribution<int> pick({30, 40, 15, 15});
  std::vector<int> actions(1 << 16);
  for (int& a : actions) a = pick(rng);
  return actions;
}

// The limit: the game alone, the keys pressed and the ticks run with nothing around them, a new game
// (FormCreate, paint, Space) at each verdict or after 1000 ticks, as the environment does.
void BM_BareGameStep(benchmark::State& state) {
  const std::vector<int> actions = Actions();
  static constexpr std::uint16_t keys[] = {0, VK_UP, VK_LEFT, VK_RIGHT};
  std::uint64_t seed = 1;
  auto start = [&] {
    auto game = std::make_unique<HeadlessGame>(ORVEX_ASSETS_DIR, seed++);
    game->Paint();
    game->Key(VK_SPACE);
    return game;
  };
  auto game = start();
  std::size_t i = 0;
  int ticks = 0;
  std::int64_t games = 0;
  for (auto _ : state) {
    const int a = actions[i++ & 0xFFFF];
    if (a) game->Key(keys[a]);
    game->Tick();
    if (game->State().Outcome != 0 || ++ticks == 1000) {
      game = start();
      ticks = 0;
      ++games;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps_a_game"] = static_cast<double>(state.iterations()) / static_cast<double>(games + 1);
}
BENCHMARK(BM_BareGameStep);

void BM_LanderStep(benchmark::State& state) {
  const std::vector<int> actions = Actions();
  const bool render = state.range(0) != 0;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Framebuffer::kWidth) * Framebuffer::kHeight * 3);
  Lander lander(ORVEX_ASSETS_DIR, 1, 1000, 0);
  std::uint64_t seed = 1;
  lander.Reset(seed++);
  std::size_t i = 0;
  std::int64_t games = 0;
  for (auto _ : state) {
    if (lander.Done()) {
      lander.Reset(seed++);
      ++games;
    }
    StepResult r = lander.Step(actions[i++ & 0xFFFF]);
    benchmark::DoNotOptimize(r);
    if (render) lander.Render(rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps_a_game"] = static_cast<double>(state.iterations()) / static_cast<double>(games + 1);
}
BENCHMARK(BM_LanderStep)->ArgName("render")->Arg(0)->Arg(1);

// The limit of a vector of n games: n bare games stepped in turn, one tick each a call, with nothing around
// them, and exactly the batch's games: game k starts with seed k + 1, and the call after a game's end starts
// its next game with the batch's next seed, its action unused. Items are ticks, as for the batch below.
void BM_BareGamesInTurn(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<int> actions = Actions();
  static constexpr std::uint16_t keys[] = {0, VK_UP, VK_LEFT, VK_RIGHT};
  struct One {
    std::unique_ptr<HeadlessGame> game;
    std::uint64_t seed = 0;
    int ticks = 0;
    bool ended = false;
  };
  auto start = [](One& one) {
    one.game = std::make_unique<HeadlessGame>(ORVEX_ASSETS_DIR, one.seed);
    one.game->Paint();
    one.game->Key(VK_SPACE);
    one.ticks = 0;
    one.ended = false;
  };
  std::vector<One> games(n);
  for (std::size_t k = 0; k < n; ++k) {
    games[k].seed = k + 1;
    start(games[k]);
  }
  std::size_t i = 0;
  std::int64_t ticks = 0;
  auto started = static_cast<std::int64_t>(n);
  for (auto _ : state) {
    for (One& one : games) {
      const int a = actions[i++ & 0xFFFF];
      if (one.ended) {
        one.seed = LanderBatch::NextSeed(one.seed);
        start(one);
        ++started;
        continue;
      }
      if (a) one.game->Key(keys[a]);
      one.game->Tick();
      ++ticks;
      one.ended = one.game->State().Outcome != 0 || ++one.ticks == 1000;
    }
  }
  state.SetItemsProcessed(ticks);
  state.counters["steps_a_game"] = static_cast<double>(ticks) / static_cast<double>(started);
}
BENCHMARK(BM_BareGamesInTurn)->ArgName("n")->Arg(64);

// Items are ticks, as for the bare games: a step that resets a game (next-step autoreset) runs none, and is
// left out, so that both count the same work; Gymnasium counts it as a step (`gym_steps_a_second`).
void BM_LanderBatchStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> actions = Actions();
  LanderBatch batch(n, ORVEX_ASSETS_DIR, 1, 1000, 0);
  std::vector<float> obs(static_cast<std::size_t>(n) * kObservationSize);
  std::vector<double> rewards(static_cast<std::size_t>(n));
  std::unique_ptr<bool[]> terminated(new bool[static_cast<std::size_t>(n)]());
  std::unique_ptr<bool[]> truncated(new bool[static_cast<std::size_t>(n)]());
  std::vector<std::uint64_t> seeds;
  for (int k = 0; k < n; ++k) seeds.push_back(static_cast<std::uint64_t>(k + 1));
  batch.Reset(seeds, obs.data());
  std::vector<std::int64_t> a(static_cast<std::size_t>(n));
  std::size_t i = 0;
  std::int64_t ended = 0;
  for (auto _ : state) {
    for (auto& x : a) x = actions[i++ & 0xFFFF];
    batch.Step(a.data(), obs.data(), rewards.data(), terminated.get(), truncated.get());
    for (int k = 0; k < n; ++k)
      ended += terminated[static_cast<std::size_t>(k)] || truncated[static_cast<std::size_t>(k)];
  }
  // each game that ended was reset in the next call, which ran no tick for it
  const std::int64_t calls = state.iterations() * n;
  std::int64_t resets = ended;
  for (int k = 0; k < n; ++k)
    resets -= terminated[static_cast<std::size_t>(k)] || truncated[static_cast<std::size_t>(k)];
  state.SetItemsProcessed(calls - resets);
  state.counters["steps_a_game"] = static_cast<double>(calls - resets) / static_cast<double>(n + resets);
  state.counters["gym_steps_a_second"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LanderBatchStep)->ArgName("n")->Arg(64);

}  // namespace
BENCHMARK_MAIN();
