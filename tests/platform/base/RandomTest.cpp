// The pads' random draws: clock-seeded by default, one reproducible sequence under ORVEX_RANDOM_SEED.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Random.h"

namespace {

// Draws pairs of numbers from ClockSeededRandom with a seed set in the environment and without
// one. Games calls Randomize and then draws twice per game, so whole runs can be compared as
// vectors. The variable belongs to the process, so TearDown removes it and no test hands its seed
// to the next.
class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ORVEX_RANDOM_SEED"); }

  // The two draws of each of `games` resets, as the reset makes them.
  static std::vector<double> Games(ClockSeededRandom& random, int games) {
    std::vector<double> draws;
    for (int i = 0; i < games; ++i) {
      random.Randomize();
      draws.push_back(random.Random());
      draws.push_back(random.Random());
    }
    return draws;
  }
};

TEST_F(RandomTest, ASeedGivesTheSameSequenceOfPadsInEveryRunAndANewPadForEachGame) {
  setenv("ORVEX_RANDOM_SEED", "12345", 1);
  ClockSeededRandom first;
  ClockSeededRandom second;
  // Both generators are built under the same seed, so their 3 games must give equal vectors of 6
  // draws.
  const std::vector<double> a = Games(first, 3);
  EXPECT_EQ(a, Games(second, 3));
  // Randomize does not start the sequence again: each game draws new numbers.
  EXPECT_NE(a[0], a[2]);
  // Indexes 0, 2 and 4 hold the first draw of each game.
  EXPECT_NE(a[2], a[4]);
  for (const double r : a) {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  setenv("ORVEX_RANDOM_SEED", "12346", 1);
  ClockSeededRandom other;
  EXPECT_NE(Games(other, 3), a);
}

TEST_F(RandomTest, WithoutASeedEveryRandomizeReseedsFromTheClock) {
  unsetenv("ORVEX_RANDOM_SEED");
  EXPECT_FALSE(ClockSeededRandom::SeedFromEnvironment());
  ClockSeededRandom random;
  random.Randomize();
  const double first = random.Random();
  // The clock has to move on between the two Randomize calls, or both could start from the same
  // seed.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  random.Randomize();
  EXPECT_NE(random.Random(), first);
}

TEST_F(RandomTest, ASeedThatIsNotADecimalNumberIsReportedAndIgnored) {
  // The last value is too large for 64 bits; the others hold a letter, a sign or a blank.
  for (const std::string bad : {"abc", "-5", " 7", "12x", "0x10", "99999999999999999999999"}) {
    setenv("ORVEX_RANDOM_SEED", bad.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ClockSeededRandom::SeedFromEnvironment()) << bad;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ORVEX_RANDOM_SEED=" + bad + " is not a decimal number"), std::string::npos) << said;
  }
  setenv("ORVEX_RANDOM_SEED", "", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ClockSeededRandom::SeedFromEnvironment());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // 2^64 - 1, the largest seed that fits in 64 bits, is still accepted.
  setenv("ORVEX_RANDOM_SEED", "18446744073709551615", 1);
  EXPECT_EQ(ClockSeededRandom::SeedFromEnvironment(), 18446744073709551615u);
}

}  // namespace
