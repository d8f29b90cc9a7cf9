// A kept game's file: read back as written, and every cut or changed byte found out.
#include "records/KeptGame.h"

#include <gtest/gtest.h>

namespace {

// The tests turn a sample game into its file text with KeptGameText, then hand that text, whole or
// altered, to ReadKeptGame. An intact text must give back the fields it was made from, while a
// cut, a flipped bit, a wrong end line or another format must come back as not whole. The last
// test checks the rank names at their speed limits.
KeptGame Sample() {
  KeptGame game;
  game.gameVersion = "1.4";
  game.date = "2027-01-02T15:30:00Z";
  game.outcome = 2;
  game.touchdown = 2.25;
  game.level = 1;
  game.gameSpeed = 60;
  game.script = {
      "draws 0.5 0.94999999995343387", "paint", "key Space", "key Right", "tick 19", "key Up 21", "tick 2"};
  return game;
}

TEST(KeptGame, ReadsBackWhatWasWritten) {
  const KeptGameRead read = ReadKeptGame(KeptGameText(Sample()));
  ASSERT_TRUE(read.whole) << read.why;
  EXPECT_EQ(read.game.format, kKeptGameFormat);
  EXPECT_EQ(read.game.gameVersion, "1.4");
  EXPECT_EQ(read.game.date, "2027-01-02T15:30:00Z");
  EXPECT_EQ(read.game.outcome, 2);
  // Exact equality is meant: 2.25 has an exact binary form, so writing and reading must not shift
  // it.
  EXPECT_EQ(read.game.touchdown, 2.25);
  EXPECT_EQ(read.game.level, 1);
  EXPECT_EQ(read.game.gameSpeed, 60);
  EXPECT_EQ(read.game.script, Sample().script);
}

TEST(KeptGame, EveryCutIsDamaged) {
  const std::string text = KeptGameText(Sample());
  // Runs from the empty text up to the text without its last byte, so losing just the final line
  // end counts as damage too.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    const KeptGameRead read = ReadKeptGame(text.substr(0, cut));
    EXPECT_FALSE(read.whole) << "cut at " << cut;
    EXPECT_FALSE(read.why.empty()) << "cut at " << cut;
  }
}

TEST(KeptGame, EveryChangedByteIsDamaged) {
  const std::string text = KeptGameText(Sample());
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    // Flips the lowest bit, which changes the byte whatever it was: '0' becomes '1', and '1'
    // becomes '0'.
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(ReadKeptGame(changed).whole) << "byte " << at;
  }
}

// The end line's words are its size and digest, no more and no fewer: a word added, dropped or split there
// (another program's line end, a file joined to another) is damage, however the words are spaced.
TEST(KeptGame, TheEndLineHoldsExactlyItsSizeAndDigest) {
  const std::string text = KeptGameText(Sample());
  const std::size_t endAt = text.rfind("# end ");
  ASSERT_NE(endAt, std::string::npos);
  const std::string head = text.substr(0, endAt + 6);
  // The 6 skips "# end " and the 7 also drops the line end. With a text of 100 bytes and endAt 70,
  // the words are bytes 76 to 98.
  const std::string words = text.substr(endAt + 6, text.size() - endAt - 7);  // without its line end
  const std::string size = words.substr(0, words.find(' '));
  const std::string digest = words.substr(words.find(' ') + 1);
  const struct {
    const char* what;
    std::string end;
    bool whole;
  } cases[] = {
      {"as written", size + " " + digest + "\n", true},
      {"spaced by tabs and more spaces", "  " + size + "\t \t" + digest + " \r\n", true},
      {"a third word", size + " " + digest + " more\n", false},
      {"the digest only", digest + "\n", false},
      {"the size only", size + "\n", false},
      {"the digest split", size + " " + digest.substr(0, 8) + " " + digest.substr(8) + "\n", false},
      {"size and digest swapped", digest + " " + size + "\n", false},
  };
  for (const auto& c : cases) {
    const KeptGameRead read = ReadKeptGame(head + c.end);
    EXPECT_EQ(read.whole, c.whole) << c.what << ": " << read.why;
  }
}

TEST(KeptGame, AnotherFormatIsRefusedWithItsNumber) {
  KeptGame game = Sample();
  // The text is written with this number and its own matching end line, so the format is the only
  // reason left to refuse it.
  game.format = kKeptGameFormat + 1;
  const KeptGameRead read = ReadKeptGame(KeptGameText(game));
  EXPECT_FALSE(read.whole);
  EXPECT_NE(read.why.find("format " + std::to_string(kKeptGameFormat + 1)), std::string::npos) << read.why;
}

TEST(KeptGame, RanksAsTheVerdictDoes) {
  const std::pair<double, const char*> cases[] = {
      {0.25, "grand master"}, {1.0, "grand master"}, {1.25, "master"},   {1.75, "master"},  {2.0, "expert"},
      {2.25, "advanced"},     {2.5, "novice"},       {2.75, "beginner"}, {3.0, "beginner"}, {3.25, "lost"}};
  // The upper limit belongs to the better rank: 1.0 is still grand master and 1.25 is master, 3.0
  // is still beginner and 3.25 is lost.
  for (const auto& [speed, rank] : cases) EXPECT_EQ(RankOf(speed), rank) << speed;
}

}  // namespace
