// rudo --replay refuses, in a sentence that says why and before any window, what it cannot play exactly.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/GameFolder.h"
#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The tests run the game as a child process, with the request in environment variables and a
// temporary folder as its data home, and judge it by its exit code and error output. A table of
// refusals prepares one unplayable request per case and names the words the error must hold. This
// sample carries the version of the build under test, so a case is refused only for what it
// changes itself.
KeptGame Sample(int outcome) {
  KeptGame game;
  game.gameVersion = ORVEX_GAME_VERSION;
  game.date = "2027-01-02T15:30:00Z";
  game.outcome = outcome;
  game.touchdown = outcome == 2 ? 2.5 : 18;
  game.level = 1;
  game.gameSpeed = 60;
  game.script = {"draws 0.5 0.5", "paint", "key Space", "tick 30"};
  return game;
}

void Write(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

struct Refusal {
  const char* what;
  // Runs just before the child starts, with the folder of that case alone.
  std::function<std::string(const std::string& data)> make;  // writes what it needs, gives the --replay word
  const char* says;
};

TEST(ReplayRefused, SaysWhyBeforeAnyWindow) {
  const Refusal cases[] = {
      {"a kept game cut short",
       [](const std::string& data) {
         const std::string text = KeptGameText(Sample(2));
         // Seven bytes fewer takes away the line end and part of the last line, which closes the
         // file.
         Write(data + "/cut.replay", text.substr(0, text.size() - 7));
         return data + "/cut.replay";
       },
       "is damaged or not a kept game (it is cut short"},
      {"a kept game of another version",
       [](const std::string& data) {
         KeptGame game = Sample(2);
         game.gameVersion = "0.9";
         Write(data + "/old.replay", KeptGameText(game));
         return data + "/old.replay";
       },
       "it was played with Orvex 0.9, and this is Orvex " ORVEX_GAME_VERSION},
      {"a kept game of another format",
       [](const std::string& data) {
         KeptGame game = Sample(2);
         // The text is made after the change, so its end line fits and only the format number
         // stands in the way.
         game.format = 2;
         Write(data + "/format.replay", KeptGameText(game));
         return data + "/format.replay";
       },
       "it is kept in format 2"},
      {"a recorded game of the tests, not a kept one",
       [](const std::string&) { return std::string(ORVEX_REPLAY_GAMES) + "/landing-novice.replay"; },
       "it does not start as a kept game does"},
      {"a kept game with a line that is no event",
       [](const std::string& data) {
         KeptGame game = Sample(2);
         game.script.push_back("jump 3");
         Write(data + "/jump.replay", KeptGameText(game));
         return data + "/jump.replay";
       },
       "its line 5 (\"jump 3\") is not a line of a recorded game"},
      {"a file that is not there", [](const std::string& data) { return data + "/none.replay"; },
       "cannot be read"},
      {"the last game, none kept", [](const std::string&) { return std::string("last"); },
       "no game is kept in"},
      {"the best landing, only a loss kept",
       [](const std::string& data) {
         GameFolder folder(data + "/orvex", {});
         // Outcome 1 is a loss. The folder is therefore not empty, yet "best" has nothing to
         // choose from.
         folder.Keep("20270102T153000Z-1-1.replay", KeptGameText(Sample(1)));
         return std::string("best");
       },
       "no landing is kept in"},
  };
  for (const Refusal& c : cases) {
    // A new folder for each case: a game left by an earlier one would spoil the case that expects
    // none kept.
    TempFolder data;
    const std::string asked = c.make(data.path);
    const ChildResult run = RunChild(ORVEX_RUDO, ORVEX_ASSETS_DIR, {"DISPLAY", "WAYLAND_DISPLAY"},
                                     {{"XDG_DATA_HOME", data.path}, {"ORVEX_REPLAY", asked}}, 30);
    EXPECT_TRUE(run.exited && run.exitCode == 1) << c.what << ": " << run.exitCode << " " << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("rudo: "), std::string::npos) << c.what;
    // Looks for a part of the sentence only, since the full text can hold the path of the
    // temporary folder.
    EXPECT_NE(run.errorOutput.find(c.says), std::string::npos) << c.what << ": " << run.errorOutput;
    // said before the window system: no display is looked for
    EXPECT_EQ(run.errorOutput.find("display"), std::string::npos) << c.what << ": " << run.errorOutput;
    // One line end in all means one sentence, with no second message after it.
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 1)
        << c.what << ": " << run.errorOutput;
  }
}

TEST(ReplayRefused, TheTableIsPrintedWithoutAWindowAndIsEmptyForANewPlayer) {
  TempFolder data;
  const ChildResult run = RunChild(ORVEX_RUDO, ORVEX_ASSETS_DIR, {"DISPLAY", "WAYLAND_DISPLAY"},
                                   {{"XDG_DATA_HOME", data.path}, {"ORVEX_RECORDS_TABLE", "1"}}, 30);
  EXPECT_TRUE(run.exited && run.exitCode == 0) << run.errorOutput;
  // Having no games yet is a normal state, so the table must come out with exit code 0 and nothing
  // on the error output.
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_FALSE(fs::exists(data.path + "/orvex"));  // reading made no folder
}

}  // namespace
