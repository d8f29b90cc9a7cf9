// The kept games' folder: one file per game, written whole.
#include "records/GameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The tests keep made-up games in a temporary folder and read them back, and ask for the default
// path under changed environment variables. Samples differ only in their outcome, so the outcome
// tells which version of a file was read.
std::string Sample(int outcome) {
  KeptGame game;
  game.gameVersion = "1.4";
  game.date = "2027-01-02T15:30:00Z";
  game.outcome = outcome;
  game.touchdown = 2.5;
  game.level = 1;
  game.gameSpeed = 60;
  game.script = {"draws 0.5 0.5", "paint", "key Space", "tick 30"};
  return KeptGameText(game);
}

TEST(GameFolder, KeepsEachGameInAFileOfItsOwnAndLeavesNoPart) {
  TempFolder data;
  std::vector<std::string> said;
  GameFolder folder(data.path + "/share/orvex", [&](const std::string& s) { said.push_back(s); });
  const std::string first = folder.NewName("20270102T153000Z");
  const std::string second = folder.NewName("20270102T153000Z");
  // Both names come from the same time stamp, so the stamp alone cannot tell two games apart.
  EXPECT_NE(first, second);
  ASSERT_TRUE(folder.Keep(first, Sample(1)));
  ASSERT_TRUE(folder.Keep(second, Sample(2)));
  ASSERT_TRUE(folder.Keep(second, Sample(1)));  // kept again, over the first version
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder.Path())) files.push_back(e.path().filename().string());
  // A directory is listed in no fixed order. Once sorted, the names must also stand in the order
  // they were given out.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{first, second}));
  EXPECT_EQ(fs::status(folder.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
  const auto games = folder.ReadAll();
  ASSERT_EQ(games.size(), 2u);
  // The second file held outcome 2 until it was kept again with outcome 1.
  EXPECT_EQ(games[1].game.outcome, 1);
  EXPECT_TRUE(said.empty());
}

TEST(GameFolder, DefaultPathFollowsXdgDataHome) {
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied at once, since a later setenv may leave the pointer from getenv stale.
  const std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(GameFolder::DefaultPath(), "/somewhere/data/orvex");
  setenv("XDG_DATA_HOME", "relative", 1);  // not an absolute path: ignored, as the base directory rules say
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(GameFolder::DefaultPath(), "/home/player/.local/share/orvex");
  if (before)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
