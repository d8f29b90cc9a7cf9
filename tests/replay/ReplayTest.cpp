// The recorded games' format and player: what a line may say, how events reach the window, what is compared.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "replay/Replay.h"
#include "support/GameFixture.h"

namespace {

// A recording file with the given text in a folder of its own.
class ReplayFile {
 public:
  // The file is written through folder_.path, so folder_ must stay declared before path_: members
  // are built in declaration order, whatever the initializer list says.
  explicit ReplayFile(const std::string& text) : path_(folder_.path + "/game.replay") {
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before a test reads it.
    std::ofstream(path_) << text;
  }
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
};

// Takes a script through the same two steps as a real file, reading and then playing. The
// temporary ReplayFile lives until the whole return expression is done, so the path it lends stays
// valid while it is read.
Ending PlayText(const std::string& text) {
  return Play(ReadRecording(ReplayFile(text).path()));
}

// Returns the first value of that name. A missing name fails the test without stopping it, and the
// empty string returned lets the remaining checks run.
std::string Value(const Ending& ending, const std::string& name) {
  for (const auto& [n, v] : ending.values)
    if (n == name) return v;
  ADD_FAILURE() << "no value " << name;
  return {};
}

// The values of the game's end that a test is about, each by name.
void ExpectValues(const Ending& ending, const Observed& expected) {
  // Goes through the expected names only, so a value the test does not list may be anything.
  for (const auto& [name, value] : expected) EXPECT_EQ(Value(ending, name), value) << name;
}

TEST(ReplayFormat, RejectsLinesThatMakeNoSense) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"paint\njump\n", "line 2: no such event: jump"},
      {"key Home\n", "line 1: no such key: key Home"},
      {"key\n", "no such key"},
      {"key Up 0\n", "not a number from 1 to 100000: key Up 0"},
      {"key Up 2 3\n", "too many words"},
      {"tick x\n", "not a number"},
      {"tick 5x\n", "not a number"},
      {"paint 2\n", "paint takes nothing more"},
      {"click 10\n", "click X Y"},
      {"click 10 2000\n", "not a number from -1000 to 1000"},
      {"click 10 10 left right\n", "click X Y"},
      {"click 10 10 thumb\n", "no such button"},
      {"draws\n", "draws without a number"},
      {"draws 0.5 1.0\n", "a draw is a number from 0 up to 1"},
      {"draws -0.1\n", "a draw is a number from 0 up to 1"},
      {"paint\nexpect Outcome 0\ntick\n", "line 3: an event after the expectations"},
      {"paint\nexpect Outcome\n", "line 2: expect NAME VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReplayFile file(c.text);
    try {
      // The errors must come from reading, before any window is made: nothing in this test plays
      // the script.
      ReadRecording(file.path());
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "read without an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadRecording("/nonexistent/game.replay"), std::runtime_error);
}

TEST(ReplayFormat, RecordedTextReadsBackAsTheSameGameAndItsEnd) {
  // The comment and the blank line are there because they are not events: both must come through
  // reading and writing unchanged.
  const std::string script = "# a short flight\ndraws 0.4 0.5\n\npaint\nkey Space\ntick 3\n";
  ReplayFile file(script);
  const Recording recording = ReadRecording(file.path());
  EXPECT_TRUE(recording.expected.empty());
  const Ending ending = Play(recording);
  const std::string text = RecordedText(recording, ending.values);
  EXPECT_EQ(text.substr(0, script.size()), script);  // the script and its comments as they were

  ReplayFile recorded(text);
  const Recording again = ReadRecording(recorded.path());
  // The written text holds script and expectations in one file, so reading it must split them at
  // the first "expect" line and give back both halves exactly.
  EXPECT_EQ(again.lines, recording.lines);
  EXPECT_EQ(again.expected, ending.values);
  EXPECT_EQ(RecordedText(again, ending.values), text);  // recording again changes nothing
  // Plays the game a second time from the file read back, so this also needs two plays of one
  // script to end alike.
  EXPECT_TRUE(Differences(again.expected, Play(again).values).empty());
}

// The same kind of tick line has two results, depending on the timer. On the title screen ShipY
// stays at 30; after Space three ticks add 1, 2 and 3, which gives 36.
TEST(ReplayPlay, TicksComeFromTheTimerAsTheLoopDeliversThem) {
  // the title screen: the timer is stopped, time passes and nothing moves
  ExpectValues(PlayText("paint\ntick 5\n"), {{"ShipY", "30"}, {"Timer1.Enabled", "0"}});
  // in flight: three ticks of free fall, 1 + 2 + 3 pixels
  ExpectValues(PlayText("paint\nkey Space\ntick 3\n"),
               {{"ShipY", "36"}, {"VertSpeed", "0.75"}, {"Timer1.Enabled", "1"}, {"AwaitingStart", "0"}});
}

// Draws are used in pairs, the first for PadX and the second for PadY. The expected places fit 20
// + 390 x draw and 430 + 80 x draw: 0.0 and 0.5 give 20 and 470, while 0.9 and 0.1 give 371 and
// 438.
TEST(ReplayPlay, TheFirstDrawsPlaceTheFirstPadAndLaterOnesTheNext) {
  ExpectValues(PlayText("draws 0.0 0.5\npaint\n"), {{"PadX", "20"}, {"PadY", "470"}});
  // The second draws line has to stand before the second Space, which starts the next game and
  // places its pad. Outcome is back at 0 because that new game is under way.
  ExpectValues(PlayText("draws 0.0 0.5\npaint\nkey Space\ntick 31\ndraws 0.9 0.1\nkey Space\n"),
               {{"PadX", "371"}, {"PadY", "438"}, {"Outcome", "0"}});
}

TEST(ReplayPlay, KeysClicksAndSoundsReachTheWindow) {
  // the level by a right click, the sound by S, onto the pad far too fast, and Esc twice
  ExpectValues(PlayText("draws 0.4 0.5\npaint\nclick 481 10 right\nkey S\nkey Space\ntick 31\nkey Esc 2\n"),
               {{"Level", "2"},
                {"SoundState", "On"},
                {"Outcome", "1"},
                {"Sounds", "load rudo02.wav, start"},
                {"EndRequests", "2"},
                {"Errors", "none"}});
}

TEST(ReplayPlay, TheSameGameEndsTheSameAndOneMoreEventShows) {
  const std::string script = "draws 0.4 0.5\npaint\nkey Space\ntick 10\n";
  const Ending once = PlayText(script);
  const Ending twice = PlayText(script);
  EXPECT_EQ(once.values, twice.values);
  // The values already hold the picture's digest; this compares the pictures themselves.
  EXPECT_TRUE(once.picture == twice.picture);
  EXPECT_EQ(Value(once, PictureName()).size(), 16u);

  // One click added at the end of the same script, so whatever differs comes from that click
  // alone.
  const Ending clicked = PlayText(script + "click 380 10\n");
  const std::vector<std::string> changes = Differences(once.values, clicked.values);
  // Stops the test unless there are exactly two changes, as the lines below index both.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], "SoundState: Off -> On");
  // rfind with position 0 asks whether the line starts with this text. The old digest is checked
  // in full, while the new one is left open because it depends on how this machine draws.
  EXPECT_EQ(changes[1].rfind(PictureName() + ": " + Value(once, PictureName()) + " -> ", 0), 0u)
      << changes[1];
}

TEST(ReplayDifferences, NamesEveryValueThatChangedAppearedOrWentAway) {
  const Observed before = {{"Outcome", "1"}, {"ShipY", "500"}, {"Gone", "x"}};
  const Observed after = {{"Outcome", "2"}, {"ShipY", "500"}, {"New", "y"}};
  // The order is part of the check: changed and new values come first, as they stand in the
  // observed list, and values that went away follow. ShipY is equal on both sides and gives no
  // line.
  EXPECT_EQ(Differences(before, after),
            (std::vector<std::string>{"Outcome: 1 -> 2", "New: (none) -> y", "Gone: x -> (none)"}));
  EXPECT_TRUE(Differences(after, after).empty());
}

// Each text rendering keeps its own picture digest: the others are neither compared nor lost on re-recording,
// and a recording without this machine's says so.
TEST(ReplayDifferences, PicturesOfOtherTextRenderingsAreKeptAndNotCompared) {
  // Picks a picture name that cannot be this machine's own: 00000000 normally, or 00000001 on a
  // machine whose own name ends in 00000000.
  const std::string other =
      std::string(kPictureName) + (PictureName() == "Picture.00000000" ? ".00000001" : ".00000000");
  const Observed now = {{"Outcome", "1"}, {PictureName(), "aaaa"}};
  const Observed recorded = {{"Outcome", "1"}, {PictureName(), "aaaa"}, {other, "bbbb"}};
  EXPECT_TRUE(Differences(recorded, now).empty());
  // Only another rendering's digest is recorded here, so this machine's counts as new, and the
  // other one is not listed as gone.
  EXPECT_EQ(Differences({{"Outcome", "1"}, {other, "bbbb"}}, now),
            (std::vector<std::string>{PictureName() + ": (none) -> aaaa"}));
  EXPECT_EQ(Differences({{"Outcome", "1"}, {PictureName(), "cccc"}, {other, "bbbb"}}, now),
            (std::vector<std::string>{PictureName() + ": cccc -> aaaa"}));

  const Recording recording{{"paint"}, recorded};
  const std::string text = RecordedText(recording, now);
  // The other rendering's digest is not among the values observed now, so it can only have come
  // from the old expectations.
  EXPECT_NE(text.find("expect " + other + " bbbb\n"), std::string::npos) << text;
  EXPECT_NE(text.find("expect " + PictureName() + " aaaa\n"), std::string::npos) << text;
  // The second search starts one character past the first match, so it finds a repeated entry:
  // this machine's digest must be replaced, not added beside the old one.
  EXPECT_EQ(text.find("expect " + PictureName(), text.find("expect " + PictureName()) + 1), std::string::npos)
      << text;
}

TEST(ReplayPicture, IsWrittenAsAPortablePixmap) {
  TempFolder folder;
  Framebuffer picture;
  picture.Set(1, 0, MakePixel(10, 20, 30));
  const std::string path = folder.path + "/picture.ppm";
  ASSERT_TRUE(WritePicture(path, picture));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n500 550\n255\n";
  // The header takes 15 bytes and the pixels 500 x 550 x 3 = 825000, so the file has 825015. The
  // assertion guards the two substr calls below.
  ASSERT_EQ(bytes.size(), header.size() + 500u * 550u * 3u);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  // The length 6 must be given, as the text starts with zero bytes and would otherwise end at the
  // first. Pixel (0, 0) was never set and is black; pixel (1, 0) follows as red 10, green 20, blue
  // 30, which is 0a 14 1e.
  EXPECT_EQ(bytes.substr(header.size(), 6), std::string("\0\0\0\x0a\x14\x1e", 6));
  // Missing folders are not created: the write fails and says so by its result.
  EXPECT_FALSE(WritePicture(folder.path + "/no/such/folder/picture.ppm", picture));
}

}  // namespace
