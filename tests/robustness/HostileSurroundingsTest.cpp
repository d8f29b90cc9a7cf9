// The program under what its surroundings do to it: a stderr nobody reads any more, few file handles,
// a display that cannot be reached, control characters in what it echoes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

#ifdef ORVEX_RUDO_PATH
// The headless program in `folder`, ending by itself once its first frame is on screen.
ChildResult RunHeadless(const ChildSetup& setup, const std::string& folder,
                        std::map<std::string, std::string> set = {}) {
  set.emplace("SDL_VIDEODRIVER", "dummy");
  set.emplace("SDL_AUDIODRIVER", "dummy");
  set.emplace("ORVEX_EXIT_AFTER_FIRST_FRAME", "1");
  return RunChildWith(setup, ORVEX_RUDO_PATH, folder, {}, set, 60);
}

// `rudo 2>&1 | head -n1`: head has ended, and the start-up error goes to a pipe nobody reads.
TEST(BrokenPipeTest, AMessageToAClosedStderrDoesNotEndTheGame) {
  TempFolder empty;  // no pictures: the start-up error is written to stderr before the first frame
  ChildSetup setup;
  setup.stderrBrokenPipe = true;
  const ChildResult r = RunHeadless(setup, empty.path);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.signal, 0) << "the game was killed by signal " << r.signal;
  EXPECT_TRUE(r.exited && r.exitCode == 0) << "exit code " << r.exitCode;
}
#endif

}  // namespace
