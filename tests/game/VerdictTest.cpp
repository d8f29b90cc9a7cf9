// The verdict: rank, speed text and cue for each speed, sound only once per game, a broken cue survived.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sound/MixerSoundDevice.h"
#include "support/GameFixture.h"

namespace {

// What the cue's path puts between the game's folder and the file: the system's own separator.
const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// A finished game, the verdict still to come: as the flight tick leaves it just before the call.
struct Finished {
  // Builds the state the verdict expects: a decided game whose AwaitingStart is still false. That
  // flag matters for sound, because the verdict sets it to true and a further call that finds it
  // true plays no cue.
  explicit Finished(double landingSpeed, const char* sound = "On") {
    game.Paint();  // the canvas at rest, as every handler leaves it
    GameState& s = game.state();
    s.SoundState = sound;
    s.AwaitingStart = false;
    s.LandingSpeed = landingSpeed;
    // 3.0 still counts as landed (2), while the next step up, 3.25, is a loss (1).
    s.Outcome = landingSpeed <= 3.0 ? 2 : 1;
  }
  Game game;
};

// The pixels of one text drawn alone at 18 point, to compare with what the verdict drew there.
Framebuffer TextAlone(int x, int y, const std::string& text) {
  // A second game keeps the font change and the drawing away from the game under test. The picture
  // is returned by value, so it outlives that game.
  Game other;
  other.ClearPicture();
  other.form().Canvas.Font.Size = 18;
  other.form().Canvas.TextOut(x, y, text);
  return other.picture();
}

TEST(VerdictTest, EachSpeedGetsItsRankSpeedTextAndCue) {
  struct Case {
    double speed;
    const char* rank;
    const char* speedText;  // "" when nothing is drawn at (230, 80)
    const char* cue;
    int score;
  };
  const std::vector<Case> cases = {
      {0.0, "You is grand master.", "(0.0)", "rudo00.wav", 0},
      {0.25, "You is grand master.", "(0.25)", "rudo00.wav", 25},
      {0.5, "You is grand master.", "(0.50)", "rudo00.wav", 50},
      {1.0, "You is grand master.", "(1.00)", "rudo00.wav", 100},
      {1.25, "You is master.", "(1.25)", "rudo01.wav", 125},
      {1.75, "You is master.", "(1.75)", "rudo01.wav", 175},
      {2.0, "You is expert.", "(2.00)", "rudo01.wav", 200},
      {2.25, "You is advanced.", "(2.25)", "rudo01.wav", 225},
      {2.5, "You is novice.", "(2.50)", "rudo01.wav", 250},
      {2.75, "You is beginner.", "(2.75)", "rudo01.wav", 275},
      {3.0, "You is beginner.", "(3.00)", "rudo01.wav", 300},
      {3.25, "The ship was lost.", "(3.25)", "rudo02.wav", 325},
      {7.5, "The ship was lost.", "(7.50)", "rudo02.wav", 750},
      // the speed text's forms on either side of where they change: the leading "0" below 1, every digit of
      // the whole part from 10 on
      {0.75, "You is grand master.", "(0.75)", "rudo00.wav", 75},
      {9.75, "The ship was lost.", "(9.75)", "rudo02.wav", 975},
      {10.0, "The ship was lost.", "(10.00)", "rudo02.wav", 1000},
      {10.25, "The ship was lost.", "(10.25)", "rudo02.wav", 1025},
      {12.0, "The ship was lost.", "(12.00)", "rudo02.wav", 1200},
      {17.75, "The ship was lost.", "(17.75)", "rudo02.wav", 1775},
      {18.25, "The ship was lost.", "(18.25)", "rudo02.wav", 1825},
      {99.75, "The ship was lost.", "(99.75)", "rudo02.wav", 9975},
      {100.0, "The ship was lost.", "(100.00)", "rudo02.wav", 10000},
      {18.0, "The ship was lost.", "", "rudo02.wav", 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Finished f(c.speed);
    f.game.ClearPicture();
    f.game.form().qor02();
    const GameState& s = f.game.state();
    EXPECT_EQ(s.Score, c.score);
    EXPECT_TRUE(s.AwaitingStart);
    EXPECT_EQ(s.ScratchText, "60");  // the speed indicator's number comes last
    const std::string path = s.StartDir + kSeparator + c.cue;
    EXPECT_EQ(f.game.sound->calls, (std::vector<std::string>{"load " + path, "start"}));
    const Framebuffer& fb = f.game.picture();
    EXPECT_TRUE(SameRegion(fb, TextAlone(200, 50, c.rank), 0, 50, 500, 80));
    if (*c.speedText) {
      EXPECT_TRUE(SameRegion(fb, TextAlone(230, 80, c.speedText), 0, 80, 500, 108));
    } else {
      EXPECT_TRUE(NonePixels(fb, 0, 80, 500, 108, kYellowPixel));
    }
    EXPECT_TRUE(SameRegion(fb, TextAlone(200, 110, "Press Space to begin..."), 0, 110, 500, 138));
    EXPECT_GT(CountPixels(fb, Region("speed_number"), kYellowPixel), 30);
    EXPECT_TRUE(AtRestingState(f.game.form().Canvas));
  }
}

TEST(VerdictTest, WithSoundOffItDrawsTheSameAndNeverTouchesThePlayer) {
  // One speed for each of the three cues: rudo00, rudo01 and rudo02.
  for (double speed : {0.5, 2.0, 18.0}) {
    Finished on(speed, "On");
    Finished off(speed, "Off");
    Finished lower(speed, "on");  // the switch is compared exactly
    on.game.form().qor02();
    off.game.form().qor02();
    lower.game.form().qor02();
    EXPECT_TRUE(on.game.picture() == off.game.picture()) << speed;
    EXPECT_TRUE(off.game.sound->calls.empty());
    EXPECT_TRUE(lower.game.sound->calls.empty());
    // The flag and the score must not depend on sound, or a silent game could never be started
    // again from the result screen.
    EXPECT_TRUE(off.game.state().AwaitingStart);
    EXPECT_EQ(off.game.state().Score, on.game.state().Score);
  }
}

TEST(VerdictTest, ASecondCallForTheSameGameIsSilentAndDrawsTheSame) {
  Finished f(1.5);
  f.game.form().qor02();
  // A copy, because the second call draws into the same picture.
  const Framebuffer first = f.game.picture();
  const auto calls = f.game.sound->calls;
  // AwaitingStart is true by now, which is what keeps this call silent.
  f.game.form().qor02();
  EXPECT_TRUE(f.game.picture() == first);
  EXPECT_EQ(f.game.sound->calls, calls);
  EXPECT_EQ(f.game.state().Score, 150);
}

TEST(VerdictTest, TheNextCueClosesThePreviousFile) {
  Finished f(0.5);
  f.game.form().qor02();
  f.game.state().AwaitingStart = false;
  f.game.state().LandingSpeed = 18.0;
  f.game.form().qor02();
  const std::string dir = f.game.state().StartDir;
  EXPECT_EQ(f.game.sound->calls,
            (std::vector<std::string>{"load " + dir + kSeparator + "rudo00.wav", "start", "unload",
                                      "load " + dir + kSeparator + "rudo02.wav", "start"}));
}

TEST(VerdictTest, ACueThatCannotBeOpenedIsReportedAndTheResultScreenStillComes) {
  Finished f(2.0);
  const std::string path = f.game.state().StartDir + kSeparator + "rudo01.wav";
  f.game.sound->unreadable.insert(path);
  Finished reference(2.0, "Off");
  reference.game.form().qor02();
  f.game.form().qor02();
  EXPECT_EQ(f.game.errors, std::vector<std::string>{"cannot open " + path});
  EXPECT_TRUE(f.game.state().AwaitingStart);
  EXPECT_EQ(f.game.state().Score, 200);
  EXPECT_TRUE(f.game.picture() == reference.game.picture());
  // the next game starts, and a repaint of the result screen stays silent
  f.game.Paint();
  EXPECT_EQ(f.game.errors.size(), 1u);
  f.game.Key(VK_SPACE);
  EXPECT_TRUE(f.game.form().Timer1.Enabled());
  EXPECT_EQ(f.game.state().Outcome, 0);
}

TEST(VerdictTest, TheMachinesSoundSystemPlaysCuesFromTheStartFolderAndReportsAMissingOne) {
  TempFolder folder;
  folder.CopyAssets({"rudo02.wav"});
  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  GameState& s = game.state();
  EXPECT_EQ(s.StartDir, std::filesystem::canonical(folder.path).string());
  s.SoundState = "On";
  for (double speed : {0.5, 2.0, 18.0}) {
    s.AwaitingStart = false;
    s.LandingSpeed = speed;
    game.form().qor02();
    EXPECT_EQ(game.form().MediaPlayer1.FileName, s.StartDir + kSeparator +
                                                     (speed <= 1.0   ? "rudo00.wav"
                                                      : speed <= 3.0 ? "rudo01.wav"
                                                                     : "rudo02.wav"));
    EXPECT_EQ(game.form().MediaPlayer1.IsOpen(), speed <= 3.0) << speed;
    EXPECT_TRUE(s.AwaitingStart);
  }
  ASSERT_EQ(game.errors.size(), 1u);  // only the missing rudo02.wav, with the sound system's own words
  EXPECT_NE(game.errors[0].find(s.StartDir + kSeparator + "rudo02.wav"), std::string::npos) << game.errors[0];
}

}  // namespace
