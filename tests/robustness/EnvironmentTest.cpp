// The game without what it finds around it: no display, no font, its folder gone after start-up.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"
#include "robustness/Landing.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

#ifdef ORVEX_RUDO_PATH
// SDL, finding no display, may pick an invisible driver of its own: the program accepts one only when asked.
TEST(NoDisplayTest, TheProgramSaysSoOnStderrAndExitsWithAnError) {
  TempFolder runtime;  // no window system's socket can be found here
  const ChildResult r =
      RunChild(ORVEX_RUDO_PATH, ORVEX_ASSETS_DIR, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
               {{"XDG_RUNTIME_DIR", runtime.path}, {"SDL_AUDIODRIVER", "dummy"}}, 60);
  EXPECT_FALSE(r.hung) << "the program kept running without a display";
  EXPECT_EQ(r.signal, 0) << "the program was killed by signal " << r.signal << ":\n" << r.errorOutput;
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errorOutput.find("Rudo: "), std::string::npos) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("display"), std::string::npos) << r.errorOutput;
}
#endif

TEST(MissingFontTest, SaysWhichPackageToInstallAndDrawsWithTheNearestFont) {
  StderrCapture capture;
  TextRenderer renderer("Orvex Nonexistent Sans:style=Regular");
  const std::string said = capture.Finish();
  EXPECT_FALSE(renderer.FoundRequestedFamily());
  // the package of the font on each release: its own on Debian 13, fonts-liberation on Debian 12
  EXPECT_NE(said.find("fonts-liberation-sans-narrow (Debian 13)"), std::string::npos) << said;
  EXPECT_NE(said.find("fonts-liberation (Debian 12)"), std::string::npos) << said;
  EXPECT_NE(said.find("Orvex Nonexistent Sans"), std::string::npos) << said;
  ASSERT_FALSE(renderer.Family().empty()) << "no font at all on this machine";
  EXPECT_NE(said.find(renderer.Family()), std::string::npos) << "names the font used instead: " << said;

  // the whole title screen still draws its texts with the nearest font
  FakeClock clock;
  TForm1 form(renderer, clock, std::make_unique<RecordingSound>(std::make_shared<SoundLog>()),
              std::make_unique<ScriptedRandom>());
  const fs::path before = fs::current_path();
  fs::current_path(ORVEX_ASSETS_DIR);
  form.FormCreate(&form);
  fs::current_path(before);
  form.Repaint();
  const Framebuffer& fb = form.Picture();
  EXPECT_GT(CountPixels(fb, 200, 80, 400, 108, kYellowPixel), 50);   // "Press 1 or 2 "
  EXPECT_GT(CountPixels(fb, 200, 110, 450, 140, kYellowPixel), 80);  // "Press Space to begin..."
  EXPECT_GT(CountPixels(fb, 9, 2, 330, 17, kYellowPixel), 100);      // the status line
  EXPECT_GT(form.Canvas.TextWidth("Press Space to begin..."), 0);
}

TEST(MissingFontTest, TheGamesOwnFontIsFoundWithoutAWord) {
  StderrCapture capture;
  TextRenderer renderer;
  const std::string said = capture.Finish();
  EXPECT_TRUE(renderer.FoundRequestedFamily()) << renderer.Family();
  EXPECT_EQ(said, "");
}

// With every file handle taken, the font cannot be looked up: the message says so, not "install the package".
TEST(MissingFontTest, WithNoFileHandleLeftSaysSoInsteadOfNamingThePackage) {
  StderrCapture capture;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  FcFini();  // fontconfig reads its configuration anew, as at the program's start
  std::vector<int> taken;
  for (int fd = 0; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  const bool found = [] {
    TextRenderer renderer;
    return renderer.FoundRequestedFamily();
  }();
  for (const int fd : taken) close(fd);
  FcFini();  // and again with handles to spare, for what follows
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  const std::string said = capture.Finish();
  EXPECT_FALSE(found);
  EXPECT_EQ(said.find("install"), std::string::npos) << said;
  EXPECT_NE(said.find("may open no more files (its limit is 256 open files"), std::string::npos) << said;
}

// Pictures are read at start-up and kept; cues are read at each verdict, from the start folder.
TEST(RemovedFolderTest, EveryCueIsReportedAndTheGameGoesOn) {
  TempFolder folder;
  folder.CopyAssets();
  Game game(folder.path, {0.5, 0.5}, MakeMixerSoundDevice());
  ASSERT_TRUE(game.createErrors.empty());
  const fs::path before = fs::current_path();
  fs::current_path(folder.path);
  fs::remove_all(folder.path);  // the process now stands in a folder that no longer exists
  ASSERT_FALSE(fs::exists(folder.path));

  bool first = true;
  for (const Cue& cue : kCues) {
    SCOPED_TRACE(cue.file);
    const std::vector<ReportedError> reported = TouchDownInTurn(game, cue, first);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].isDeviceError) << reported[0].type;
    EXPECT_FALSE(reported[0].message.empty());
    ExpectResultScreen(game, cue);
    game.Paint();
    EXPECT_TRUE(ShowsBitmap(game.picture(), 0, 518, *game.state().GroundImage));  // the pictures stay loaded
    ExpectNextGameStarts(game);
  }
  game.Paint();
  EXPECT_TRUE(ShowsBitmap(game.picture(), game.state().ShipX, game.state().ShipY, *game.state().ShipImage));
  fs::current_path(before);
}

}  // namespace
