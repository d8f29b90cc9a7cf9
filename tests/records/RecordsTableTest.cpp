// The best landings table: per level, softest first, at most ten, as printed and as the panel shows it.
#include "records/RecordsTable.h"

#include <gtest/gtest.h>

#include "records/GameKeeper.h"

namespace {

// The tests build folder entries in memory and compare the rows made from them, then the padded
// text of such rows, then the panel the keeper shows on its key. No game file is needed, since the
// rows depend only on the entries passed in.
GameFolder::Entry Game(const std::string& name, int outcome, double touchdown, int level, int speed = 60) {
  GameFolder::Entry e;
  e.name = name;
  e.game.outcome = outcome;
  e.game.touchdown = touchdown;
  e.game.level = level;
  e.game.gameSpeed = speed;
  e.game.date = "2027-01-02T15:30:10Z";
  return e;
}

TEST(RecordsTable, ListsEachLevelsLandingsSoftestFirstAndNoLosses) {
  // Game d touches down at 2.0 but has outcome 1, so it is left out by its outcome and not by its
  // speed; level 2 still gets its heading.
  const TableRows rows =
      BestLandingsRows({Game("a", 2, 2.5, 1), Game("b", 1, 18, 1), Game("c", 2, 0.75, 1, 99),
                        Game("d", 1, 2.0, 2), Game("e", 2, 2.0, 1)});
  const TableRows expected = {{"The best landings"},
                              {},
                              {"Level 1", "speed", "rank", "game speed", "date"},
                              {"1.", "0.75", "grand master", "99 ms", "2027-01-02 15:30 UTC"},
                              {"2.", "2.00", "expert", "60 ms", "2027-01-02 15:30 UTC"},
                              {"3.", "2.50", "novice", "60 ms", "2027-01-02 15:30 UTC"},
                              {},
                              {"Level 2", "speed", "rank", "game speed", "date"},
                              {"", "none yet"}};
  EXPECT_EQ(rows, expected);
}

TEST(RecordsTable, KeepsTenALevel) {
  std::vector<GameFolder::Entry> games;
  // Even numbers go to level 1 (13 games) and odd ones to level 2 (12), so both levels have more
  // than ten to cut. Game 24 lands at 3.0 - 2.4 = 0.60.
  for (int i = 0; i < 25; ++i) games.push_back(Game(std::to_string(i), 2, 3.0 - 0.1 * i, 1 + i % 2));
  const TableRows rows = BestLandingsRows(games);
  // One title row, then for both levels a blank row, a heading and ten landings: 25 rows.
  EXPECT_EQ(rows.size(), 1u + 2 * (2 + 10));
  EXPECT_EQ(rows[3][1], "0.60");  // game 24, the softest of level 1
  EXPECT_EQ(rows.back()[0], "10.");
}

TEST(RecordsTable, PadsTheTextToItsColumns) {
  // The one-cell title does not widen the first column, which is as wide as "ccc" plus two spaces.
  EXPECT_EQ(TableText({{"Title"}, {"a", "bb"}, {"ccc", "d"}}), "Title\na    bb\nccc  d\n");
}

TEST(RecordsTable, F2ShowsThePanelAndTheNextKeyTakesItAwayAndDoesNothingElse) {
  GameFolder folder("/nonexistent/orvex", {});
  GameKeeper keeper([] { return nullptr; }, folder, "1.4",
                    [] { return std::string("2027-01-02T15:30:10Z"); });
  EXPECT_EQ(keeper.Panel(), nullptr);
  EXPECT_FALSE(keeper.KeyBeyondGame(VK_SPACE));
  EXPECT_TRUE(keeper.KeyBeyondGame(kBestLandingsKey));
  ASSERT_NE(keeper.Panel(), nullptr);
  EXPECT_EQ(keeper.Panel()->front(), std::vector<std::string>{"The best landings"});
  // The key that closes the panel is used up by it; the same key pressed again is left to the
  // game.
  EXPECT_TRUE(keeper.KeyBeyondGame(VK_SPACE));
  EXPECT_EQ(keeper.Panel(), nullptr);
  EXPECT_FALSE(keeper.KeyBeyondGame(VK_SPACE));
}

}  // namespace
