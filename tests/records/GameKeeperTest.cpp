// The keeper over the main window: every finished game kept, and each kept game replays to the same end.
#include "records/GameKeeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "records/BestLandings.h"
#include "records/ReplayDriver.h"
#include "replay/Replay.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::uint16_t> kKeys = {
    {"Space", VK_SPACE},   {"Up", VK_UP}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT}, {"S", 'S'},    {"1", '1'},        {"2", '2'},          {"Esc", VK_ESCAPE}};

// A game window played as the message loop plays it, the keeper watching: keys, clicks and repaints through
// the form, ticks when the timer is due, every draw through the watched generator.
struct WatchedGame {
  WatchedGame(GameFolder& folder, std::deque<double> startDraws)
      : keeper([this] { return static_cast<const TForm1*>(game ? &game->form() : nullptr); }, folder, "1.4",
               [this] { return "2027-01-02T15:30:" + std::to_string(10 + seconds++) + "Z"; }) {
    WatchLoop(&keeper);
    auto scripted = std::make_unique<ScriptedRandom>();
    draws = scripted.get();
    draws->draws = std::move(startDraws);
    game = std::make_unique<Game>(ORVEX_ASSETS_DIR, std::deque<double>{}, nullptr,
                                  std::make_unique<WatchedRandom>(std::move(scripted)));
  }
  ~WatchedGame() { WatchLoop(nullptr); }

  void Line(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') return;
    const std::size_t countAt = w[0] == "key" ? 2 : 1;
    const int times = (w[0] == "key" || w[0] == "tick") && w.size() > countAt ? std::stoi(w[countAt]) : 1;
    TForm1& form = game->form();
    if (w[0] == "draws") {
      for (std::size_t i = 1; i < w.size(); ++i) draws->draws.push_back(std::stod(w[i]));
    } else if (w[0] == "paint") {
      form.Repaint();
    } else if (w[0] == "key") {
      for (int i = 0; i < times; ++i) form.KeyDown(kKeys.at(w[1]), 0);
    } else if (w[0] == "click") {
      const ClickAt at = ClickOf(w, line);
      const TMouseButton button = at.button == "right"    ? TMouseButton::mbRight
                                  : at.button == "middle" ? TMouseButton::mbMiddle
                                                          : TMouseButton::mbLeft;
      form.MouseDown(button, 0, at.x, at.y);
    } else if (w[0] == "tick") {
      for (int i = 0; i < times; ++i)
        if (const auto due = form.Timer1.NextDueNs()) {
          game->clock.AdvanceNs(*due - game->clock.NowNs());
          form.Timer1.RunDue(game->clock.NowNs());
        }
    }
  }

  // The game's start-up draws, then every line from the first other event on.
  void Play(const Recording& recording) {
    for (const std::string& line : recording.lines) Line(line);
  }

  int seconds = 0;
  GameKeeper keeper;
  ScriptedRandom* draws = nullptr;
  std::unique_ptr<Game> game;
};

// The draws a recording's start-up takes (those before its first other event), and the lines after them.
std::deque<double> StartDraws(Recording& recording) {
  std::deque<double> draws;
  while (!recording.lines.empty()) {
    const std::vector<std::string> w = Words(recording.lines.front());
    if (!w.empty() && w[0][0] != '#' && w[0] != "draws") break;
    for (std::size_t i = 1; !w.empty() && w[0] == "draws" && i < w.size(); ++i)
      draws.push_back(std::stod(w[i]));
    recording.lines.erase(recording.lines.begin());
  }
  return draws;
}

std::string Value(const Observed& values, const std::string& name) {
  for (const auto& [n, v] : values)
    if (n == name) return v;
  return "(none)";
}

// A recorded game, and whether it ends as its last game's verdict left it (no key after the verdict).
struct Case {
  const char* name;
  bool endsAtVerdict;
};

class KeptGames : public ::testing::TestWithParam<Case> {};

TEST_P(KeptGames, EachFinishedGameIsKeptAndReplaysToItsEnd) {
  TempFolder data;
  GameFolder folder(data.path + "/orvex", [](const std::string& s) { ADD_FAILURE() << s; });
  Recording original = ReadRecording(std::string(ORVEX_REPLAY_GAMES) + "/" + GetParam().name + ".replay");
  const Ending reference = Play(original);
  // the verdicts the original reaches, seen as the state's AwaitingStart coming back with an outcome
  int verdicts = 0;
  bool awaiting = true;
  Play(original, [&](const std::string&, Game& game) {
    const GameState& s = game.state();
    if (!awaiting && s.AwaitingStart && s.Outcome != 0) ++verdicts;
    awaiting = s.AwaitingStart;
  });

  Recording rest = original;
  {
    WatchedGame watched(folder, StartDraws(rest));
    watched.Play(rest);
    watched.keeper.LoopEnded();
  }
  const std::vector<GameFolder::Entry> kept = folder.ReadAll();
  ASSERT_EQ(static_cast<int>(kept.size()), verdicts);
  for (const GameFolder::Entry& entry : kept) {
    EXPECT_EQ(entry.game.gameVersion, "1.4");
    const Ending end = Play(ReadRecording(folder.Path() + "/" + entry.name));
    EXPECT_EQ(Value(end.values, "Outcome"), std::to_string(entry.game.outcome)) << entry.name;
    EXPECT_EQ(Value(end.values, "AwaitingStart"), "1") << entry.name;
    EXPECT_EQ(std::stod(Value(end.values, "LandingSpeed")), entry.game.touchdown) << entry.name;
    EXPECT_EQ(Value(end.values, "Level"), std::to_string(entry.game.level)) << entry.name;
    EXPECT_EQ(Value(end.values, "TickInterval"), std::to_string(entry.game.gameSpeed)) << entry.name;
  }
  // a recording that ends in a verdict ends as its last kept game does, every value and pixel
  if (GetParam().endsAtVerdict) {
    ASSERT_FALSE(kept.empty());
    const Ending last = Play(ReadRecording(folder.Path() + "/" + kept.back().name));
    EXPECT_EQ(Differences(reference.values, last.values), std::vector<std::string>{});
    EXPECT_EQ(last.picture, reference.picture);
  }
}

INSTANTIATE_TEST_SUITE_P(RecordedGames, KeptGames,
                         ::testing::Values(Case{"landing-novice", true}, Case{"landing-grand-master", true},
                                           Case{"landing-beginner", true}, Case{"crash-ground", true},
                                           Case{"crash-pad-edge", true}, Case{"crash-too-fast", true},
                                           Case{"sound-cues", true}, Case{"game-speed", false},
                                           Case{"new-game-after-crash", false}, Case{"level-changes", false}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(KeptGames, NothingIsKeptOfAGameNotFinished) {
  TempFolder data;
  GameFolder folder(data.path + "/orvex", {});
  {
    WatchedGame watched(folder, {0.5, 0.5});
    for (const char* line : {"paint", "key Space", "tick 10", "key Up 3", "tick 5"}) watched.Line(line);
    watched.keeper.LoopEnded();
  }
  EXPECT_FALSE(fs::exists(data.path + "/orvex"));
}

// A kept game with the given outcome, speed and level, written as the keeper writes one.
void KeepSample(GameFolder& folder, const std::string& name, int outcome, double touchdown, int level) {
  KeptGame game;
  game.gameVersion = "1.4";
  game.date = "2027-01-02T15:30:00Z";
  game.outcome = outcome;
  game.touchdown = touchdown;
  game.level = level;
  game.gameSpeed = 60;
  game.script = {"draws 0.5 0.5", "paint"};
  ASSERT_TRUE(folder.Keep(name, KeptGameText(game)));
}

TEST(KeptGames, TheLastHundredAndEveryBestLandingStay) {
  TempFolder data;
  GameFolder folder(data.path + "/orvex", [](const std::string& s) { ADD_FAILURE() << s; });
  char name[64];
  // the softest landings first, then 130 losses and hard landings
  for (int i = 0; i < 150; ++i) {
    std::snprintf(name, sizeof name, "20270102T15%04dZ-1-%d.replay", i, i);
    if (i < 12)
      KeepSample(folder, name, 2, 0.25 + 0.25 * (i % 6), 1 + i / 6);
    else if (i < 20)
      KeepSample(folder, name, 2, 2.75, 1);
    else
      KeepSample(folder, name, 1, 18, 1);
  }
  std::vector<GameFolder::Entry> games = folder.ReadAll();
  folder.Prune(games, kLastGamesKept, BestNames(games));
  games = folder.ReadAll();
  std::set<std::string> names;
  for (const auto& e : games) names.insert(e.name);
  // the last hundred (50 to 149) and the best among the first fifty: level 1's six soft landings and four of
  // its hard ones (the first played of equal speeds), level 2's six
  for (int i = 0; i < 150; ++i) {
    std::snprintf(name, sizeof name, "20270102T15%04dZ-1-%d.replay", i, i);
    const bool best = i < 20 && (i < 12 || i - 12 < 4);
    EXPECT_EQ(names.count(name), (i >= 50 || best) ? 1u : 0u) << name;
  }
}

}  // namespace

namespace {

TEST(KeptGames, AFolderThatCannotBeWrittenIsSaidOnceAndTheGamePlaysOn) {
  TempFolder data, elsewhere;
  fs::create_symlink(elsewhere.path, data.path + "/orvex");
  std::vector<std::string> said;
  GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
  Recording original = ReadRecording(std::string(ORVEX_REPLAY_GAMES) + "/new-game-after-crash.replay");
  const GameState reference = [&] {
    GameState end;
    Play(original, [&](const std::string&, Game& played) { end = WithoutImages(played.state()); });
    return end;
  }();
  Recording rest = original;
  WatchedGame watched(folder, StartDraws(rest));
  watched.Play(rest);
  watched.keeper.LoopEnded();
  EXPECT_EQ(WithoutImages(watched.game->state()), reference);
  EXPECT_EQ(said.size(), 1u);
  EXPECT_TRUE(fs::is_empty(elsewhere.path));
}

}  // namespace

namespace {

// The message loop as a replay meets it: the driver's work at each pass, the due ticks when it lets them run,
// the clock `lateBy` intervals past each deadline (a loop woken late runs the overdue ticks at once).
void DriveLikeTheLoop(ReplayDriver& driver, Game& game, double lateBy) {
  TTimer& timer = game.form().Timer1;
  for (int pass = 0; pass < 1000000 && !driver.Ended(); ++pass) {
    driver.Idle();
    if (const auto due = timer.NextDueNs(); due && driver.TickMayRun()) {
      game.clock.AdvanceNs(*due - game.clock.NowNs() +
                           static_cast<std::int64_t>(lateBy * timer.Interval() * 1e6));
      timer.RunDue(game.clock.NowNs());
    } else if (!driver.Busy()) {
      break;  // the loop would wait for the player's key
    }
  }
}

class ReplayOfKeptGames : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayOfKeptGames, EndsInEveryValueAndPixelAsThePlayedGame) {
  TempFolder data;
  GameFolder folder(data.path + "/orvex", [](const std::string& s) { ADD_FAILURE() << s; });
  Recording rest = ReadRecording(std::string(ORVEX_REPLAY_GAMES) + "/" + GetParam().name + ".replay");
  {
    WatchedGame watched(folder, StartDraws(rest));
    watched.Play(rest);
    watched.keeper.LoopEnded();
  }
  const std::vector<GameFolder::Entry> kept = folder.ReadAll();
  ASSERT_FALSE(kept.empty());
  for (const GameFolder::Entry& entry : kept) {
    GameState reference;
    const Ending played =
        Play(ReadRecording(folder.Path() + "/" + entry.name),
             [&](const std::string&, Game& game) { reference = WithoutImages(game.state()); });
    for (const double late : {0.0, 2.5}) {
      Game* shown = nullptr;
      ReplayDriver replay(ParseReplay(entry.game.script, static_cast<std::size_t>(entry.game.from)),
                          [&] { return shown ? &shown->form() : nullptr; }, {});
      WatchLoop(&replay);
      Game game(ORVEX_ASSETS_DIR, {}, nullptr, replay.ReplacementRandom());
      shown = &game;
      DriveLikeTheLoop(replay, game, late);
      WatchLoop(nullptr);
      EXPECT_TRUE(replay.Ended()) << entry.name;
      EXPECT_EQ(WithoutImages(game.state()), reference) << entry.name << " late by " << late;
      EXPECT_EQ(game.picture(), played.picture) << entry.name << " late by " << late;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RecordedGames, ReplayOfKeptGames,
                         ::testing::Values(Case{"landing-novice", true}, Case{"crash-ground", true},
                                           Case{"crash-pad-edge", true}, Case{"game-speed", false},
                                           Case{"new-game-after-crash", false}, Case{"sound-cues", true}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(ReplayScripts, ALineThatIsNoEventIsRefusedByItsNumber) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"draws 0.5 0.5", "paint", "key Space", "jump"},
       "its line 4 (\"jump\") is not a line of a recorded game"},
      {{"draws 0.5 1.5"}, "its line 1 (\"draws 0.5 1.5\") has a draw that is not a number from 0 up to 1"},
      {{"paint", "key F2"}, "its line 2 (\"key F2\") names no key of the game"},
      {{"paint", "tick 0"}, "its line 2 (\"tick 0\") has no count from 1 to 100000"},
      {{"paint", "seed 4"}, "its line 2 (\"seed 4\") is not a seed before every other line"},
      {{"click 10"}, "its line 1 (\"click 10\") is not click X Y [left|right|middle]"},
  };
  for (const auto& [lines, why] : cases) {
    try {
      ParseReplay(lines, 0);
      ADD_FAILURE() << "not refused: " << why;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), why);
    }
  }
}

}  // namespace
