// The headless game against the tests' off-screen game: the same events give the same state and picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "env/Lander.h"
#include "platform/controls/Input.h"
#include "replay/Replay.h"
#include "support/GameFixture.h"

namespace {

// Holds the headless game and the Lander episodes to the recorded games' player, Play. Recorded
// games that Playable accepts run on both sides, and their state values and pictures must agree;
// Lander scripts go the other way, from an episode back through Play. The remaining tests check
// the Lander alone: its rendered bytes, its ranks and its errors. Playable has to be asked before
// PlayOnHeadless and DrawsOf, which cannot handle clicks, Esc or later draws.
const std::map<std::string, std::uint16_t> kKeys = {{"Space", VK_SPACE}, {"Up", VK_UP},     {"Left", VK_LEFT},
                                                    {"Right", VK_RIGHT}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
                                                    {"S", 'S'},          {"1", '1'},       {"2", '2'}};

// Plays a recorded game's keys, ticks and paints on the headless game (a game without clicks or Esc).
void PlayOnHeadless(const Recording& recording, HeadlessGame& game) {
  for (const std::string& line : recording.lines) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#' || w[0] == "draws" || w[0] == "seed" || w[0] == "screen") continue;
    // A key line has its count as third word, the others as second: "key 1" is one press of the
    // key 1, "key Up 3" three presses and "tick 5" five ticks.
    const int times = w.size() > (w[0] == "key" ? 2u : 1u) ? std::stoi(w.back()) : 1;
    for (int i = 0; i < times; ++i) {
      if (w[0] == "paint") game.Paint();
      if (w[0] == "key") game.Key(kKeys.at(w[1]));
      if (w[0] == "tick") game.Tick();
    }
  }
}

std::deque<double> DrawsOf(const Recording& recording) {
  std::deque<double> draws;
  for (const std::string& line : recording.lines) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#' || w[0] == "seed") continue;
    // Only the draws before play starts are wanted, so the first line of another kind ends the
    // search.
    if (w[0] != "draws") break;
    for (std::size_t i = 1; i < w.size(); ++i) draws.push_back(std::stod(w[i]));
  }
  return draws;
}

// A game of keys, ticks and paints whose draws all come before them (no clicks, no Esc, no later draws).
bool Playable(const Recording& recording) {
  bool started = false;
  for (const std::string& line : recording.lines) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "click" || (w[0] == "key" && w.size() > 1 && w[1] == "Esc")) return false;
    if (w[0] == "draws" && started) return false;
    // A screen line counts as a start here as well, just as it ends the search in DrawsOf; draws
    // after it would otherwise be lost.
    if (w[0] != "draws" && w[0] != "seed") started = true;
  }
  return true;
}

std::string Expected(const Recording& r, const std::string& name) {
  for (const auto& [n, v] : r.expected)
    if (n == name) return v;
  // Empty means the recording holds no such value, and the caller then skips that check.
  return {};
}

TEST(HeadlessGame, EveryRecordedGameOfKeysAndTicksEndsInTheOffScreenGamesStateAndPicture) {
  int played = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVEX_REPLAY_GAMES)) {
    const Recording recording = ReadRecording(entry.path().string());
    if (!Playable(recording)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Ending ending = Play(recording);
    // The seed and draws go in at construction, which is why PlayOnHeadless passes over their
    // lines.
    HeadlessGame game(ORVEX_ASSETS_DIR, SeedOf(recording), DrawsOf(recording));
    PlayOnHeadless(recording, game);
    // Looked up with [], a name missing from the ending gives an empty string, so the comparison
    // fails under that name and does not throw.
    std::map<std::string, std::string> values(ending.values.begin(), ending.values.end());
    const GameState& s = game.State();
    const std::pair<const char*, long long> seen[] = {
        {"Outcome", s.Outcome},   {"VertDir", s.VertDir},     {"HorzDir", s.HorzDir},
        {"Level", s.Level},       {"AwaitingStart", s.AwaitingStart}, {"Score", s.Score},
        {"ShipX", s.ShipX},       {"ShipY", s.ShipY},         {"BlastTick", s.BlastTick},
        {"PadX", s.PadX},         {"PadY", s.PadY},           {"TickInterval", s.TickInterval},
        {"Timer1.Enabled", game.TimerRunning()}};
    for (const auto& [name, value] : seen) EXPECT_EQ(std::to_string(value), values[name]) << name;
    EXPECT_TRUE(SameRegion(game.Picture(), ending.picture, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight));
    EXPECT_EQ(PictureDigest(game.Picture()), values[PictureName()]);
    EXPECT_EQ(PictureNameOfRendering(), PictureName());
    // The recording's own digest is compared only if it has one under this picture name; the
    // comparison with the off-screen game is made regardless.
    if (!Expected(recording, PictureName()).empty()) {
      EXPECT_EQ(PictureDigest(game.Picture()), Expected(recording, PictureName()));
    }
    ++played;
  }
  // Without a lower bound the test would pass with nothing compared, were the folder empty or
  // Playable to refuse too much.
  EXPECT_GE(played, 10);
}

// An episode's script, played by the recorded games' player, ends where the episode ended.
TEST(Lander, AnEpisodesScriptReplaysToTheSameStateAndPicture) {
  struct Case {
    std::optional<std::uint64_t> seed;
    std::vector<double> draws;
    int level;
    std::vector<int> actions;
  };
  // One game from a seed, one from given draws at level 2, and one of forty 0 actions.
  const Case cases[] = {
      {7, {}, 1, {2, 2, 0, 0, 3, 1, 1, 0, 1}},
      {std::nullopt, {0.25, 0.75}, 2, {1, 1, 1, 0, 0, 3, 3, 0, 2}},
      {123456789, {}, 1, std::vector<int>(40, 0)},  // a free fall to the end
  };
  for (const Case& c : cases) {
    Lander lander(ORVEX_ASSETS_DIR, c.level, 0, 0);
    lander.Reset(c.seed, c.draws);
    for (const int a : c.actions)
      if (!lander.Done()) lander.Step(a);
    std::istringstream in(lander.Script());
    Recording recording;
    for (std::string line; std::getline(in, line);) recording.lines.push_back(line);
    const Ending ending = Play(recording);
    EXPECT_TRUE(SameRegion(lander.Picture(), ending.picture, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight))
        << lander.Script();
    std::map<std::string, std::string> values(ending.values.begin(), ending.values.end());
    EXPECT_EQ(std::to_string(lander.State().ShipY), values["ShipY"]) << lander.Script();
    EXPECT_EQ(std::to_string(lander.State().PadX), values["PadX"]) << lander.Script();
    EXPECT_EQ(std::to_string(int{lander.State().Level}), values["Level"]) << lander.Script();
  }
}

// Every pixel as its red, green and blue bytes, row by row, and not a byte past the picture's.
TEST(Lander, RenderGivesEveryPixelsRgbAndWritesNothingPastThem) {
  Lander lander(ORVEX_ASSETS_DIR, 1, 0, 0);
  lander.Reset(std::nullopt, {0.0, 0.5});
  // Action 1 at 0, 3, 6 and on to 39, so 14 of the 40 steps, and action 0 at the rest.
  for (int t = 0; t < 40; ++t) lander.Step(t % 3 == 0 ? 1 : 0);
  const std::size_t count = static_cast<std::size_t>(Framebuffer::kWidth) * Framebuffer::kHeight;
  constexpr std::size_t kGuard = 16;
  // Sixteen known bytes follow the picture, so a write past its end shows as a changed 0xA5.
  std::vector<std::uint8_t> rgb(3 * count + kGuard, 0xA5);
  lander.Render(rgb.data());
  const Pixel* p = lander.Picture().Data();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233 gives
    // 0x11, 0x22, 0x33.
    const std::uint8_t expected[3] = {static_cast<std::uint8_t>(p[i] >> 16), static_cast<std::uint8_t>(p[i] >> 8),
                                      static_cast<std::uint8_t>(p[i])};
    // Counted rather than expected one by one, so a bad picture gives one failure and not one for
    // every byte.
    for (std::size_t c = 0; c < 3; ++c) wrong += rgb[3 * i + c] != expected[c];
  }
  EXPECT_EQ(wrong, 0u);
  for (std::size_t g = 0; g < kGuard; ++g) EXPECT_EQ(rgb[3 * count + g], 0xA5) << "byte " << g << " past the picture";
  // the picture has more than one colour, so that a swap of red and blue shows
  EXPECT_NE(std::count(p, p + count, p[0]), static_cast<std::ptrdiff_t>(count));
}

TEST(Lander, RankFollowsTheResultScreensBounds) {
  // Each bound belongs to the better rank: 2.0 still gives 4, and 2.25 gives 3. The speeds are
  // quarters, which a double holds exactly, so no rounding can push one over its bound.
  const std::pair<double, int> cases[] = {{0.25, 6}, {1.0, 6},  {1.25, 5}, {1.75, 5}, {2.0, 4},
                                          {2.25, 3}, {2.5, 2},  {2.75, 1}, {3.0, 1},  {3.25, 0}};
  for (const auto& [speed, rank] : cases) EXPECT_EQ(LandingRank(speed), rank) << speed;
}

TEST(Lander, BadUseIsAnErrorNotACrash) {
  // The 3 limits the episode to three steps, as the third good step below shows by being
  // truncated.
  Lander lander(ORVEX_ASSETS_DIR, 1, 3, 0);
  EXPECT_THROW(lander.Step(0), EpisodeNotRunning);
  lander.Reset(1);
  EXPECT_THROW(lander.Step(4), std::out_of_range);
  // The two refused actions must not use up steps, or truncation would come before the third good
  // one.
  EXPECT_THROW(lander.Step(-1), std::out_of_range);
  EXPECT_FALSE(lander.Step(0).truncated);
  EXPECT_FALSE(lander.Step(0).truncated);
  EXPECT_TRUE(lander.Step(0).truncated);
  EXPECT_THROW(lander.Step(0), EpisodeNotRunning);
  // A draw has to be below 1, so 1.0 is the smallest value refused at the top.
  EXPECT_THROW(lander.Reset(1, {1.0}), std::invalid_argument);
  // Construction and Reset stand in one expression, so the test accepts the error from either.
  EXPECT_THROW(Lander("/nonexistent-orvex-folder", 1, 0, 0).Reset(1), std::runtime_error);
  EXPECT_THROW(Lander(ORVEX_ASSETS_DIR, 3, 0, 0), std::invalid_argument);
}

}  // namespace
