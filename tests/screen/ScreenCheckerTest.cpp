// The screen map, the screen checks, picture files and the steps of a script on a real screen: what every
// screen-reading test rests on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "replay/Replay.h"
#include "screen/PageLayout.h"
#include "screen/ScreenPlan.h"
#include "screen/WholeScreen.h"
#include "screen/WindowIcon.h"
#include "support/BoxChecks.h"
#include "support/GameFixture.h"
#include "support/PictureFile.h"
#include "support/ScreenChecks.h"
#include "support/ScreenMap.h"

namespace {

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned. Writing the same name again replaces the file, which the loops below rely on.
std::string Write(const TempFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.path + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ScreenMapTest, RefusesLinesThatMakeNoSense) {
  // The drawing area is 500 x 550, so x 491 with width 10 ends at 501 and y 541 with height 10
  // ends at 551, each one pixel too far. Each `says` is a part of the message expected, so a line
  // refused for another reason fails the test too.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"a 0 0 10\n", "not NAME X Y W H"},    {"a 0 0 10 10 11\n", "not NAME X Y W H"},
      {"a x 0 10 10\n", "not NAME X Y W H"}, {"a 491 0 10 10\n", "outside"},
      {"a 0 541 10 10\n", "outside"},        {"a -1 0 10 10\n", "outside"},
      {"a 0 0 0 10\n", "outside"},           {"a 0 0 10 10\na 1 1 2 2\n", "a second region named a"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::string path = Write(folder, "bad.map", c.text);
    try {
      ReadScreenMap(path);
      // Reached only when nothing was thrown. An exception of another type than std::runtime_error
      // is not caught here, and gtest reports it as a failure of the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.map:"), std::string::npos) << e.what();
    }
  }
  // The region ends exactly at 500 and 550, which is still inside. The comment and the empty line
  // before it add no region, hence the size of 1.
  EXPECT_EQ(ReadScreenMap(Write(folder, "good.map", "# c\n\nedge 490 540 10 10\n")).size(), 1u);
  EXPECT_THROW(Region("no_such_region"), std::out_of_range);
}

// The map holds the places the game draws at: on the title screen and after a free fall each region shows
// what its name says, and the neighbouring regions do not.
TEST(ScreenMapTest, RegionsShowWhatTheGameDrawsThere) {
  // Failing gives back the checks that do not hold. Comparing it with an empty list, instead of
  // asking for a bool, makes a failure print which of them went wrong.
  const Ending title = Play(ReadRecording(ORVEX_SCREEN_SCRIPTS "/title.replay"));
  EXPECT_EQ(ScreenChecker().Failing(
                title.picture, {"no-yellow:mark_level2", "yellow:mark_level1_cell", "no-ink:result_line"}),
            std::vector<std::string>{});
  Game game;
  game.Paint();
  game.Key('2');
  EXPECT_EQ(ScreenChecker().Failing(game.picture(), {"no-yellow:mark_level1", "yellow:mark_level2",
                                                     "yellow:mark_level2_cell", "yellow:sound_word"}),
            std::vector<std::string>{});
  // The flight starts here, and the title's lines and pictures must be gone from the screen before
  // any tick is played.
  game.Key(VK_SPACE);
  EXPECT_EQ(
      ScreenChecker().Failing(game.picture(), {"no-yellow:title_line1", "no-yellow:title_line2",
                                               "no-ink:title_picture_right", "no-ink:title_picture_left"}),
      std::vector<std::string>{});
  // No key is pressed during the flight, so the ship falls freely. The loop ends when the game
  // stops its timer; the bound of 200 ticks keeps a flight without an end from hanging the test,
  // and the checks below then fail instead.
  for (int i = 0; i < 200 && game.form().Timer1.Enabled(); ++i) game.Tick();
  EXPECT_EQ(ScreenChecker().Failing(game.picture(),
                                    {"text:verdict_text:18=The ship was lost.", "yellow:result_line",
                                     "yellow:press_space_line", "yellow:verdict_lines"}),
            std::vector<std::string>{});
}

TEST(ScreenChecksTest, EachCheckTellsRightFromWrong) {
  // Three pictures serve all the cases: an untouched one, one with a single lit pixel in
  // sound_word and a full line on frame_top, and a copy of that whose line has one nearly black
  // pixel at its end.
  Framebuffer black;
  Framebuffer lit;
  lit.Set(395, 10, kYellowPixel);  // inside sound_word
  lit.FillRect(0, 20, 500, 21, kYellowPixel);
  Framebuffer greyLine = lit;
  // This one pixel separates the kinds of check: all-yellow fails on it, while yellow and ink
  // still hold because of the rest of the line. It also makes `same` fail for the whole picture
  // but not for sound_word, which it lies outside.
  greyLine.Set(499, 20, MakePixel(1, 1, 1));
  TempFolder folder;
  const std::string litFile = folder.path + "/lit.png";
  // An ASSERT, since the cases with "=" below read this file and would fail for the wrong reason
  // without it.
  ASSERT_TRUE(WritePng(litFile, lit));
  const struct {
    const Framebuffer* picture;
    std::string check;
    bool holds;
  } cases[] = {
      {&black, "yellow:sound_word", false},
      {&lit, "yellow:sound_word", true},
      {&lit, "no-yellow:sound_word", false},
      {&black, "no-yellow:sound_word", true},
      {&lit, "no-yellow:mark_level1", true},
      {&lit, "all-yellow:frame_top", true},
      {&greyLine, "all-yellow:frame_top", false},
      {&greyLine, "yellow:frame_top", true},
      {&greyLine, "ink:frame_top", true},
      {&black, "ink:frame_top", false},
      {&black, "no-ink:whole", true},
      {&greyLine, "no-ink:ground", true},
      {&lit, "same:whole=" + litFile, true},
      {&greyLine, "same:whole=" + litFile, false},
      {&greyLine, "same:sound_word=" + litFile, true},
      {&greyLine, "differs:frame_top=" + litFile, true},
      {&lit, "picture=" + litFile, true},
      {&black, "picture=" + litFile, false},
  };
  // The check runs a second time only when the expectation fails, to print what it saw.
  for (const auto& c : cases)
    EXPECT_EQ(ScreenChecker().Check(*c.picture, c.check).holds, c.holds)
        << c.check << ": " << ScreenChecker().Check(*c.picture, c.check).seen;
}

TEST(ScreenChecksTest, PicturesAndTextsAreMatchedPixelForPixel) {
  Game game;
  game.Paint();
  const ScreenChecker checker;
  EXPECT_TRUE(checker.Check(game.picture(), "bitmap:ship_start=qor0.bmp").holds);
  // The number between the colons takes part in the match: the same text holds with 23 and fails
  // with 18 two lines further down. The two spaces before 60 belong to the text.
  EXPECT_TRUE(checker.Check(game.picture(), "text:speed_number:23=  60").holds);
  EXPECT_FALSE(checker.Check(game.picture(), "text:speed_number:23=  61").holds);
  EXPECT_FALSE(checker.Check(game.picture(), "text:speed_number:18=  60").holds);
  // The ship's own pixels are copied to x 181 on a black picture. Shape and colours are right and
  // only the place is wrong, so the check must compare at the region's place and say where the
  // first difference lies.
  Framebuffer moved;
  const TBitmap& ship = *game.state().ShipImage;
  for (int y = 0; y < ship.Height(); ++y)
    for (int x = 0; x < ship.Width(); ++x) moved.Set(181 + x, 30 + y, ship.At(x, y));
  const CheckOutcome off = checker.Check(moved, "bitmap:ship_start=qor0.bmp");
  EXPECT_FALSE(off.holds);
  EXPECT_NE(off.seen.find("pixels differ, first at ("), std::string::npos) << off.seen;
}

TEST(ScreenChecksTest, ChecksThatMakeNoSenseAreErrorsNotFailures) {
  const Framebuffer picture;
  // Each entry has another mistake: no region, an unknown region, an unknown kind of check, a
  // region that does not suit the bitmap, no bitmap named, a file that does not exist, a text
  // without its number, an unknown bitmap. Returning `holds` as false would not do here, since a
  // misspelt check would then look like a wrong screen.
  for (const char* check :
       {"yellow", "yellow:no_such_region", "shiny:whole", "bitmap:whole=qor0.bmp", "bitmap:ship_start",
        "same:whole=/no/such/file.png", "text:speed_number=60", "bitmap:ship_start=no-such.bmp"})
    EXPECT_ANY_THROW(ScreenChecker().Check(picture, check)) << check;
}

TEST(ScreenChecksTest, ADifferenceNamesItsRegions) {
  Framebuffer a;
  Framebuffer b;
  EXPECT_EQ(DescribeDifference(a, b), "equal");
  // The point lies in speed_number and outside sound_word, so the description has to name the
  // first region and leave the second out.
  b.Set(400, 310, kYellowPixel);
  const std::string said = DescribeDifference(a, b);
  EXPECT_NE(said.find("1 pixels differ, first at (400,310)"), std::string::npos) << said;
  EXPECT_NE(said.find("speed_number"), std::string::npos) << said;
  EXPECT_EQ(said.find("sound_word"), std::string::npos) << said;
}

TEST(PictureFileTest, ReadsWhatItWritesAndCutsTheAreaOut) {
  Game game;
  game.Paint();
  TempFolder folder;
  const std::string png = folder.path + "/a.png";
  const std::string ppm = folder.path + "/a.ppm";
  ASSERT_TRUE(WritePng(png, game.picture()));
  ASSERT_TRUE(WritePicture(ppm, game.picture()));
  EXPECT_TRUE(ReadArea(png) == game.picture());
  EXPECT_TRUE(ReadArea(ppm) == game.picture());
  const Image bmp = ReadImage(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp");
  EXPECT_EQ(bmp.width, 50);
  // The top byte is set on the bitmap's side, so that the comparison rests on the three colour
  // bytes and the file's pixel is expected to be opaque.
  EXPECT_EQ(bmp.At(0, 0), game.state().ShipImage->At(0, 0) | 0xFF000000u);

  // A screen of 1100 x 1200 with the area at (30, 40) at scale 2.
  Image screen{1100, 1200, std::vector<Pixel>(1100u * 1200u, MakePixel(9, 9, 9))};
  // Each pixel of the area fills a square of 2 x 2: d runs through its four places, d % 2 being
  // the column and d / 2 the row. The area ends at 30 + 1000 = 1030 and 40 + 1100 = 1140, inside
  // the screen.
  for (int y = 0; y < 550; ++y)
    for (int x = 0; x < 500; ++x)
      for (int d = 0; d < 4; ++d)
        screen.pixels[static_cast<std::size_t>(40 + 2 * y + d / 2) * 1100 + 30 + 2 * x + d % 2] =
            game.picture().At(x, y);
  EXPECT_TRUE(AreaOf(screen, 30, 40, 2) == game.picture());
  EXPECT_TRUE(AreaOf(screen, 31, 41, 2) == game.picture());  // each pixel's square is read at its top-left
  // Two screen pixels to the right is one whole pixel of the picture, so every square read is its
  // neighbour's.
  EXPECT_FALSE(AreaOf(screen, 32, 40, 2) == game.picture());
  // At scale 2 the area is 1000 wide, and 101 + 1000 = 1101 passes the screen's 1100 columns. The
  // next case needs 3 * 500 = 1500 columns. Both must be refused, not read past a row's end.
  EXPECT_THROW(AreaOf(screen, 101, 40, 2), std::runtime_error);
  EXPECT_THROW(AreaOf(screen, 0, 0, 3), std::runtime_error);

  const std::string cut = folder.path + "/cut.png";
  {
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half of a real PNG has a good beginning and no end, which is a different failure from a file
    // that is no picture at all.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  // The header of short.ppm promises 500 * 550 * 3 = 825000 bytes and three follow. The other
  // files are a cut PNG, plain text and one that does not exist.
  for (const std::string& bad : {cut, Write(folder, "short.ppm", "P6\n500 550\n255\nxyz"),
                                 Write(folder, "text.txt", "hello"), folder.path + "/missing.png"})
    EXPECT_THROW(ReadImage(bad), std::runtime_error) << bad;
  // ReadImage takes this bitmap, as seen above, but it is 50 wide and so cannot be the drawing
  // area.
  EXPECT_THROW(ReadArea(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp"), std::runtime_error);
}

TEST(ScreenPlanTest, AFreeFallRestsAtTheVerdictTheOffScreenGameShows) {
  TempFolder folder;
  // The 400 ticks are more than the fall needs. The plan has to find the rest at the verdict
  // within them, before the check and before Esc.
  const std::string script =
      Write(folder, "fall.replay",
            "seed 7\npaint\nkey S\nclick sound_box_inside\nkey Space\ntick 5\nkey PageDown\n"
            "tick 400\nscreen yellow:result_line\nkey Esc\ntick\n");
  const Recording recording = ReadRecording(script);
  const std::vector<ScreenStep> steps = PlanOf(recording);
  std::string kinds;
  // The letters stand in the order of the enumerators of `kind`, so reordering or adding to them
  // changes this string as well. The indices used below count along the expected sequence: 3 is
  // the click, 7 the paced ticks, 9 the rest at the verdict.
  for (const ScreenStep& s : steps) kinds += "KCFPRX"[static_cast<int>(s.kind)];
  // paint, S, the click: at rest; Space starts the flight; 5 ticks paced; Page Down in flight; the verdict
  // after the last ticks, checked (no second rest for the check); Esc ends it: no rest after it
  EXPECT_EQ(kinds, "RKRCRKFPKRXK");
  EXPECT_EQ(steps[3].x, Region("sound_box_inside").CentreX());
  EXPECT_EQ(steps[3].y, Region("sound_box_inside").CentreY());
  // Five ticks of 60 ms each, 300 ms in all.
  EXPECT_EQ(steps[7].ms, 5 * 60);
  // Guards the comparison below: a plan that kept the first picture for every rest would be caught
  // here.
  EXPECT_FALSE(steps[9].picture == steps[0].picture);
  // the verdict's picture is the one the whole script ends with offline, Esc aside
  const Recording withoutEsc = ReadRecording(Write(folder, "noesc.replay",
                                                   "seed 7\npaint\nkey S\nclick sound_box_inside\nkey Space\n"
                                                   "tick 5\nkey PageDown\ntick 400\n"));
  EXPECT_TRUE(steps[9].picture == Play(withoutEsc).picture);
}

// A script's seed draws the pads the program draws with ORVEX_RANDOM_SEED set to it, reseeds included.
TEST(ScreenPlanTest, TheSeedDrawsAsTheProgramDoes) {
  // The variable is gone again before the first draw, so the draws can agree only if the seed is
  // taken while `program` is being constructed.
  setenv("ORVEX_RANDOM_SEED", "7", 1);
  ClockSeededRandom program;
  unsetenv("ORVEX_RANDOM_SEED");
  ScriptedRandom script;
  // No draws of its own are given to the script, so its numbers have to come from `then`.
  script.then = std::make_unique<ClockSeededRandom>(7);
  // Both are reseeded before draws 0, 2 and 4, with two draws after each, so a generator that fell
  // out of step at a reseed would show it at the next draw.
  for (int i = 0; i < 6; ++i) {
    if (i % 2 == 0) {
      program.Randomize();
      script.Randomize();
    }
    EXPECT_EQ(program.Random(), script.Random()) << "draw " << i;
  }
}

TEST(ScreenPlanTest, RefusesWhatARealScreenCannotPlay) {
  TempFolder folder;
  // Fixed draws are fine for a replay, but the plan refuses them. Here reading and planning stand
  // in one expression, so either of them may throw.
  EXPECT_THROW(PlanOf(ReadRecording(Write(folder, "d.replay", "draws 0.5 0.5\npaint\n"))),
               std::runtime_error);
  EXPECT_THROW(ReadRecording(Write(folder, "s.replay", "seed x\npaint\n")), std::runtime_error);
  EXPECT_THROW(ReadRecording(Write(folder, "s2.replay", "seed -1\npaint\n")), std::runtime_error);
  // A seed after the first paint comes too late. As Play and ReadRecording stand in one
  // expression, the test does not say which of the two refuses it.
  EXPECT_THROW(Play(ReadRecording(Write(folder, "s3.replay", "paint\nseed 4\n"))), std::runtime_error);
  EXPECT_THROW(ReadRecording(Write(folder, "c.replay", "click no_region\n")), std::runtime_error);
  // The check is well formed and simply does not hold on the title screen: a failed check in a
  // script ends the replay with an exception.
  EXPECT_THROW(Play(ReadRecording(Write(folder, "f.replay", "paint\nscreen yellow:result_line\n"))),
               std::runtime_error);
}

// The checker as the shell and JavaScript call it: exit 0 when the checks hold, 1 with what it saw, 2 for a
// call or a file that makes no sense.
TEST(ScreenProgramTest, ExitCodesSayHeldFailedOrWrong) {
  TempFolder folder;
  Game game;
  game.Paint();
  const std::string shot = folder.path + "/shot.png";
  ASSERT_TRUE(WritePng(shot, game.picture()));
  const std::string program = ORVEX_SCREEN_PROGRAM;
  auto run = [&](const std::string& words) {
    // Both streams go to the file, since a message may be on either. The shell empties the file
    // for each run, so it holds the last run's words only; -1 stands for a program that did not
    // end by itself.
    const int status = std::system((program + " " + words + " >" + folder.path + "/out 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("check " + shot + " yellow:speed_number bitmap:ship_start=qor0.bmp"), 0);
  EXPECT_EQ(run("check " + shot + " yellow:speed_number no-yellow:speed_number"), 1);
  // Read before the next run overwrites it. The run before the last one named a bitmap and this
  // one did not, so the word must be absent.
  std::ifstream out(folder.path + "/out");
  const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("no-yellow:speed_number: "), std::string::npos) << said;
  EXPECT_EQ(said.find("bitmap"), std::string::npos) << said;
  EXPECT_EQ(run("check " + shot + " shiny:whole"), 2);
  // A missing picture gives 2 and not 1, so that a script calling the program can tell a wrong
  // screen from a shot that was not taken.
  EXPECT_EQ(run("check " + folder.path + "/none.png yellow:whole"), 2);
  EXPECT_EQ(run("frobnicate"), 2);
  EXPECT_EQ(run("region speed_number"), 0);
  EXPECT_EQ(run("region nothing"), 2);
  EXPECT_EQ(run("seed " + std::string(ORVEX_SCREEN_SCRIPTS) + "/title.replay"), 0);
  const std::string plan = folder.path + "/plan-dir";
  // The directory is made first, and the plan then puts the picture of its first rest there as
  // rest-1.png.
  std::filesystem::create_directory(plan);
  EXPECT_EQ(run("plan " + std::string(ORVEX_SCREEN_SCRIPTS) + "/title.replay " + plan), 0);
  EXPECT_TRUE(ReadArea(plan + "/rest-1.png") ==
              Play(ReadRecording(ORVEX_SCREEN_SCRIPTS "/title.replay")).picture);
  // The reference may also be a script: its picture at the end is compared with the file.
  EXPECT_EQ(
      run("check " + plan + "/rest-1.png picture=" + std::string(ORVEX_SCREEN_SCRIPTS) + "/title.replay"), 0);
}

// A script's screen check may name another script as its reference: that script's picture at its end.
TEST(ScreenPlanTest, AScreenCheckComparesWithAnotherScriptsPicture) {
  TempFolder folder;
  const std::string title = std::string(ORVEX_SCREEN_SCRIPTS) + "/title.replay";
  // Each `lines` ends in "=", and the path of the title script is put right behind it below. Key S
  // changes the sound's word and key 2 moves the level's mark, so each region is seen both equal
  // and different, or different where `same` must fail.
  const struct {
    const char* lines;
    bool holds;
  } cases[] = {
      {"screen same:sound_word=", true},           {"screen differs:sound_word=", false},
      {"key S\nscreen differs:sound_word=", true}, {"key S\nscreen same:sound_word=", false},
      {"key 2\nscreen same:mark_level1=", false},
  };
  for (const auto& c : cases) {
    const std::string script =
        Write(folder, "s.replay", "seed 3\npaint\n" + std::string(c.lines) + title + "\n");
    // The failed check shows itself as an exception from Play, so a case that does not hold
    // expects a throw.
    if (c.holds)
      EXPECT_NO_THROW(Play(ReadRecording(script))) << c.lines;
    else
      EXPECT_THROW(Play(ReadRecording(script)), std::runtime_error) << c.lines;
  }
}

// A message box's picture: its text counted right of the icon and above the button row only, its icon's red
// in the icon's square only; dark red is neither light enough for the icon nor counted twice.
TEST(BoxChecksTest, TextAndIconAreCountedWhereTheBoxHasThem) {
  const Pixel grey = MakePixel(240, 240, 240);
  const Pixel text = MakePixel(0, 0, 0);
  const Pixel red = MakePixel(220, 40, 40);
  // The counts are areas: 100 x 3 = 300 dark pixels and 40 x 40 = 1600 red ones. The same red
  // moved right of the icon counts as dark text, because its average of (220 + 40 + 40) / 3 = 100
  // is dark. In a box 200 high row 149 still belongs to the text, and row 160 to the buttons.
  const struct {
    const char* what;
    int x, y, w, h;
    Pixel colour;
    int dark, reds;
  } cases[] = {
      {"text right of the icon", 70, 20, 100, 3, text, 300, 0},
      {"text under the icon, above the button", 10, 60, 10, 10, text, 0, 0},
      {"text in the button row", 70, 160, 100, 3, text, 0, 0},
      {"the icon's red disc", 8, 8, 40, 40, red, 0, 1600},
      {"red right of the icon", 70, 8, 40, 40, red, 1600, 0},
      {"dark red in the icon", 8, 8, 10, 10, MakePixel(120, 20, 20), 0, 0},
      {"pale red in the icon", 8, 8, 10, 10, MakePixel(250, 120, 120), 0, 0},
      {"the last text column and row", 299, 149, 1, 1, text, 1, 0},
  };
  for (const auto& c : cases) {
    Image box{300, 200, std::vector<Pixel>(300u * 200u, grey)};
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) box.pixels[static_cast<std::size_t>(y) * 300 + x] = c.colour;
    EXPECT_EQ(DarkPixelsRightOfIcon(box), c.dark) << c.what;
    EXPECT_EQ(RedPixelsOfIcon(box), c.reds) << c.what;
  }
  // The box is smaller than the icon's square and wholly black, so a count that did not keep to
  // the picture's bounds would find pixels or read beyond them.
  const Image tiny{20, 20, std::vector<Pixel>(400u, MakePixel(0, 0, 0))};
  EXPECT_EQ(DarkPixelsRightOfIcon(tiny), 0);
  EXPECT_EQ(RedPixelsOfIcon(tiny), 0);
}

TEST(BoxChecksTest, TheCheckerRefusesAMessageBoxCheckItHasNot) {
  auto run = [](const std::string& words) {
    const int status =
        std::system((std::string(ORVEX_SCREEN_PROGRAM) + " " + words + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The window is given but the check is unknown; the next call has a known check and no window.
  // Both are wrong calls, so the code is 2 and not the 1 of a failed check.
  EXPECT_EQ(run("message-box --window 1 shiny"), 2);
  EXPECT_EQ(run("message-box text"), 2);
}

}  // namespace

namespace {

Image Blank(int w, int h, Pixel colour) {
  Image image;
  image.width = w;
  image.height = h;
  // Both factors are widened first, so the product is formed in std::size_t and not in int.
  image.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour);
  return image;
}
// The pixels lie row by row, so the index is y * width + x. Nothing checks the point: the caller
// keeps it inside the image.
void Put(Image& image, int x, int y, Pixel colour) {
  image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
               static_cast<std::size_t>(x)] = colour;
}
// The picture at the placement on a black screen of w x h, each pixel a square.
Image Shown(const Framebuffer& picture, int w, int h, const CentredPlacement& p) {
  Image screen = Blank(w, h, kBlackPixel);
  // The loops run over the screen's pixels and divide back to the picture's: at scale 2, columns 4
  // and 5 both read picture column 2. The placement has to fit on the screen, since Put does not
  // check.
  for (int y = 0; y < Framebuffer::kHeight * p.scale; ++y)
    for (int x = 0; x < Framebuffer::kWidth * p.scale; ++x)
      Put(screen, p.x + x, p.y + y, picture.At(x / p.scale, y / p.scale));
  return screen;
}
void WritePpm(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  // Three bytes per pixel in the order red, green, blue; the top byte has no place in this format
  // and is dropped.
  for (const Pixel p : image.pixels) out << char((p >> 16) & 0xFF) << char((p >> 8) & 0xFF) << char(p & 0xFF);
}

// A fullscreen window's picture: the largest whole scale that fits, centred; the bars black and every square
// of one colour, or the screen is not the picture at that scale.
TEST(WholeScreenTest, AFullScreenIsThePictureAtAWholeScaleOnBlackBars) {
  // The scale is the smaller of w / 500 and h / 550, rounded down, and the rest is halved. For
  // 1280 x 1200 both give 2, leaving (1280 - 1000) / 2 = 140 and (1200 - 1100) / 2 = 50. For 999
  // the width allows 1 only, and the odd rest of 499 becomes 249.
  const struct {
    int w, h, x, y, scale;
  } fits[] = {{1280, 1200, 140, 50, 2},  {500, 550, 0, 0, 1},     {1000, 1100, 0, 0, 2},
              {1920, 1080, 710, 265, 1}, {1600, 1700, 50, 25, 3}, {999, 1200, 249, 325, 1}};
  for (const auto& f : fits) {
    const CentredPlacement p = CentredOn(f.w, f.h);
    // Compared as lists, so that a failure prints all three numbers at once.
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.scale}), std::vector<int>({f.x, f.y, f.scale}))
        << f.w << " x " << f.h;
  }
  Game game;
  game.Paint();
  const CentredPlacement p = CentredOn(1280, 1200);
  std::string seen;
  const Image right = Shown(game.picture(), 1280, 1200, p);
  EXPECT_EQ(ScaledPictureFaults(right, p, seen), 0) << seen;
  // One fault each in a bar and in the picture's squares. 0xFF010101 is almost black and still
  // counts, at the screen's last pixel. The third is the lower right pixel of the square for
  // picture pixel (200, 20), at (541, 91), whose other three pixels stay right.
  const struct {
    const char* what;
    int x, y;
    Pixel colour;
  } faults[] = {{"a bar pixel lit", 10, 600, kYellowPixel},
                {"the last column of the bottom bar lit", 1279, 1199, 0xFF010101u},
                {"one pixel of a square of the picture", 140 + 2 * 200 + 1, 50 + 2 * 20 + 1, kBlackPixel},
                {"a pixel of the frame line's square", 141, 50 + 2 * 20 + 1, kBlackPixel}};
  for (const auto& f : faults) {
    // A fresh copy for each case keeps the count at exactly 1.
    Image wrong = right;
    Put(wrong, f.x, f.y, f.colour);
    EXPECT_EQ(ScaledPictureFaults(wrong, p, seen), 1) << f.what << ": " << seen;
  }
  // the picture one pixel off its place: its frame lines stand on the bars
  EXPECT_GT(ScaledPictureFaults(Shown(game.picture(), 1280, 1200, {141, 50, 2}), p, seen), 0);
  // Judged at scale 2, a picture shown at scale 1 leaves most squares with the wrong colours.
  EXPECT_GT(ScaledPictureFaults(Shown(game.picture(), 1280, 1200, {140, 50, 1}), p, seen), 0);
  // the checker judges a picture file so, and its area is the picture itself
  TempFolder folder;
  const std::string shot = folder.path + "/screen.ppm";
  const std::string reference = folder.path + "/area.png";
  ASSERT_TRUE(WritePng(reference, game.picture()));
  const std::string program = ORVEX_SCREEN_PROGRAM;
  // The screen is written anew for each call. With --centred the program is told no placement: it
  // has to work it out from the size of the shot.
  auto run = [&](const Image& image, const std::string& checks) {
    WritePpm(shot, image);
    const std::string command =
        program + " check " + shot + " --centred " + checks + " >" + folder.path + "/out";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(right, "picture=" + reference + " all-yellow:frame_top"), 0);
  Image lit = right;
  // The corner lies in a bar, so the picture itself still equals the reference, and the exit code
  // of 1 can come from the bars alone.
  Put(lit, 0, 0, kYellowPixel);
  EXPECT_EQ(run(lit, "picture=" + reference), 1);
  std::ifstream out(folder.path + "/out");
  const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("centred: 1 pixels of the bars not black"), std::string::npos) << said;
  game.Key('2');
  // The opposite case: the bars are right, but the level's mark has moved since the reference was
  // saved.
  EXPECT_EQ(run(Shown(game.picture(), 1280, 1200, p), "picture=" + reference), 1);
}

// The game's error box's message: dark pixels right of the icon, below the top margin, above the button; the
// icon, the margin and the button alone are no message, and neither is the paper.
TEST(BoxChecksTest, TheGameBoxsTextIsTheDarkPixelsRightOfItsIconBelowItsMargin) {
  const Pixel paper = 0xFFF0F0F0u;
  // The rectangles leave out x2 and y2, so the word covers 100 x 10 = 1000 pixels. The greys stand
  // on both sides of the middle: 0x70 is 112 and counts, 0x90 is 144 and does not. Each of the
  // last three lies wholly in a part that must be left out.
  const struct {
    const char* what;
    int x1, y1, x2, y2;
    Pixel colour;
    int ink;
  } cases[] = {{"paper only", 0, 0, 0, 0, paper, 0},
               {"a word right of the icon", 60, 20, 160, 30, 0xFF000000u, 1000},
               {"grey text, darker than half", 60, 20, 160, 30, 0xFF707070u, 1000},
               {"light grey, lighter than half", 60, 20, 160, 30, 0xFF909090u, 0},
               {"the icon", 12, 8, 44, 40, 0xFF000000u, 0},
               {"the button", 150, 112, 250, 140, 0xFF000000u, 0},
               {"the top margin", 60, 0, 160, 8, 0xFF000000u, 0}};
  for (const auto& c : cases) {
    Image box = Blank(300, 160, paper);
    for (int y = c.y1; y < c.y2; ++y)
      for (int x = c.x1; x < c.x2; ++x) Put(box, x, y, c.colour);
    EXPECT_EQ(DarkPixelsRightOfIcon(box, kGameErrorBox), c.ink) << c.what;
  }
}

// The box's paper over the game window: more than 1000 of its pixels is the box there, none is no box.
TEST(ScreenChecksTest, TheBoxPaperTellsABoxOverTheWindow) {
  // Between 1 and 1000 pixels neither check holds, so a few stray pixels of that grey are taken
  // neither for a box nor for its absence. The cases 1000 and 1001 pin the limit.
  const struct {
    int pixels;
    bool over, none;
  } cases[] = {
      {0, false, true}, {1, false, false}, {1000, false, false}, {1001, true, false}, {5000, true, false}};
  const ScreenRegion field = Region("box_field");
  for (const auto& c : cases) {
    Framebuffer
        picture;  // the field after a verdict: black (the title picture holds some of the paper's grey)
    // Fills the field row by row from its top left corner, going to the next row after field.w
    // pixels.
    for (int i = 0; i < c.pixels; ++i) picture.Set(field.x + i % field.w, field.y + i / field.w, 0xFFF0F0F0u);
    EXPECT_EQ(ScreenChecker().Check(picture, "box-paper:box_field").holds, c.over) << c.pixels;
    EXPECT_EQ(ScreenChecker().Check(picture, "no-box-paper:box_field").holds, c.none) << c.pixels;
    // The paper lies outside status_line, so this must hold for every count: a check looks at its
    // own region and not at the whole picture.
    EXPECT_EQ(ScreenChecker().Check(picture, "no-box-paper:status_line").holds, true) << c.pixels;
  }
}

}  // namespace

namespace {

// Where a click on a region goes on a screen that shows the drawing area elsewhere and larger.
TEST(ScreenProgramTest, APointOnTheScreenIsWhereTheAreaShowsIt) {
  TempFolder folder;
  const std::string out = folder.path + "/out";
  // The region's centre is (380, 10). It is multiplied by the scale and then moved by the area's
  // corner: 140 + 2 * 380 = 900 and 50 + 2 * 10 = 70. Without --at the corner is (0, 0), and
  // without --scale the scale is 1.
  const struct {
    const char* area;
    const char* said;
  } cases[] = {{"", "380 10\n"},
               {" --at 140,50 --scale 2", "900 70\n"},
               {" --at 7,9", "387 19\n"},
               {" --scale 3", "1140 30\n"}};
  for (const auto& c : cases) {
    const std::string command =
        std::string(ORVEX_SCREEN_PROGRAM) + " point sound_box_inside" + c.area + " >" + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << c.area;
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, c.said) << c.area;
  }
}

}  // namespace

namespace {

// A screen of 800 x 700 in dark grey with the game's title picture at (x, y).
Image ScreenWithArea(const Framebuffer& area, int x, int y) {
  // The surroundings are dark grey and not black, so they count as ink in the tests below. The
  // area must fit, with x at most 300 and y at most 150, because the copy does not check.
  Image screen{800, 700, std::vector<Pixel>(800u * 700u, MakePixel(40, 40, 40))};
  for (int ay = 0; ay < Framebuffer::kHeight; ++ay)
    for (int ax = 0; ax < Framebuffer::kWidth; ++ax)
      screen.pixels[static_cast<std::size_t>(y + ay) * 800 + static_cast<std::size_t>(x + ax)] =
          area.At(ax, ay);
  return screen;
}

TEST(PictureFileTest, TheAreaIsFoundOnAScreenByItsFrameLines) {
  Game game;
  game.Paint();
  // The corner of the screen, the last place where the area still fits (300 + 500 = 800, 150 + 550
  // = 700), and one in between with odd numbers.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{300, 150}, std::pair{17, 3}}) {
    const auto place = LocateArea(ScreenWithArea(game.picture(), x, y));
    ASSERT_TRUE(place.has_value()) << x << "," << y;
    EXPECT_EQ(place->x, x);
    EXPECT_EQ(place->y, y);
  }
  // a yellow row of 500 without the lower line 520 rows below it is no frame
  Framebuffer broken = game.picture();
  // A single black pixel in the lower frame line, while the upper one stays whole.
  broken.Set(250, 540, kBlackPixel);
  EXPECT_FALSE(LocateArea(ScreenWithArea(broken, 100, 100)).has_value());
  Image blank{800, 700, std::vector<Pixel>(800u * 700u, kBlackPixel)};
  EXPECT_FALSE(LocateArea(blank).has_value());
}

TEST(PictureFileTest, InkAroundCountsOnlyOutsideTheArea) {
  Framebuffer lit;
  lit.FillRect(0, 0, 500, 550, kYellowPixel);
  Image screen = ScreenWithArea(lit, 100, 50);
  // The grey around the area is ink because it is not black: 560000 pixels of the screen less
  // 275000 of the area. The area is yellow throughout, so counting any of it would show.
  EXPECT_EQ(InkAround(screen, 100, 50, 800, 700), 800 * 700 - 500 * 550);
  // Blackens the surroundings alone; the yellow area stays, and the count must drop to 0.
  for (Pixel& p : screen.pixels)
    if (p == MakePixel(40, 40, 40)) p = kBlackPixel;
  EXPECT_EQ(InkAround(screen, 100, 50, 800, 700), 0);
  // The first and the last pixel of the top row, with the faintest red there is: a pixel is ink as
  // soon as it is not black.
  screen.pixels[0] = MakePixel(1, 0, 0);
  screen.pixels[799] = MakePixel(1, 0, 0);
  EXPECT_EQ(InkAround(screen, 100, 50, 800, 700), 2);
  // A width of 799 leaves out column 799, and with it the second lit pixel.
  EXPECT_EQ(InkAround(screen, 100, 50, 799, 700), 1);        // only the part looked at
  EXPECT_EQ(InkAround(screen, 101, 50, 800, 700), 2 + 550);  // the area's left column is outside now
}

TEST(ScreenChecksTest, ABitmapIsFoundAnywhereInsideARegion) {
  Game game;
  game.Paint();
  game.Key(VK_SPACE);
  // The ship must be in flight for this key to change its picture, so Space comes first.
  game.Key(VK_UP);  // the thrust picture where the ship is
  const ScreenChecker checker;
  const CheckOutcome found = checker.Check(game.picture(), "bitmap-in:ship_column=qor1.bmp");
  EXPECT_TRUE(found.holds) << found.seen;
  // The column is certain, while the row depends on how far the ship has moved, so the message is
  // compared up to the comma.
  EXPECT_NE(found.seen.find("(180,"), std::string::npos) << found.seen;
  // Two ways of not being found: another bitmap in the right region, and the right bitmap sought
  // in a region where it is not.
  EXPECT_FALSE(checker.Check(game.picture(), "bitmap-in:ship_column=qor7.bmp").holds);
  EXPECT_FALSE(checker.Check(game.picture(), "bitmap-in:title_picture_right=qor1.bmp").holds);
}

// A page's touch buttons: each large enough for a finger, in the window, on no other and off the picture.
TEST(PageLayoutTest, ButtonsAreFingerSizedApartAndOffThePicture) {
  // The picture ends at 8 + 378.4 = 386.4, above the buttons at 400. The sound button has exactly
  // the smallest side of 44, which must pass, and the comment behind the picture must not be read
  // as more numbers.
  const std::string good =
      "viewport 360 640\n"
      "picture 8 8 344 378.4  # the canvas\n"
      "button left 8 400 76 76\n"
      "button right 96 400 76 76\n"
      "button sound 8 488 44 44\n";
  EXPECT_TRUE(PageLayoutFaults(good).empty());
  // Each line breaks one rule and keeps the others, so that one fault is expected. The button
  // `over` begins at x 150 while `right` reaches 172, and 320 + 44 = 364 passes the window's 360.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"button small 200 488 43.5 60", "small (200,488 43.5 x 60) is smaller than a finger's target"},
      {"button low 200 488 60 43", "low (200,488 60 x 43) is smaller than a finger's target"},
      {"button over 150 420 60 60", "the buttons right (96,400 76 x 76) and over (150,420 60 x 60) overlap"},
      {"button onpicture 300 340 50 50", "onpicture (300,340 50 x 50) covers the picture"},
      {"button offright 320 560 44 44", "offright (320,560 44 x 44) is not wholly in the window"},
      {"button offbottom 200 600 44 44", "offbottom (200,600 44 x 44) is not wholly in the window"},
      {"button offleft -1 540 44 44", "offleft (-1,540 44 x 44) is not wholly in the window"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> faults = PageLayoutFaults(good + c.line + "\n");
    // An ASSERT, because faults[0] is read on the next line.
    ASSERT_EQ(faults.size(), 1u) << c.line;
    EXPECT_NE(faults[0].find(c.says), std::string::npos) << faults[0];
  }
  // Touching edges are no overlap; a picture out of the window is a fault.
  EXPECT_TRUE(PageLayoutFaults(good + "button beside 172 400 44 76\n").empty());
  // The picture would end at 386.4 in a window 300 high. A layout without buttons is allowed, so
  // this is the one fault.
  const std::vector<std::string> tall = PageLayoutFaults("viewport 360 300\npicture 8 8 344 378.4\n");
  ASSERT_EQ(tall.size(), 1u);
  EXPECT_NE(tall[0].find("the picture (8,8 344 x 378.4) is not wholly in the window"), std::string::npos)
      << tall[0];
  // These are errors in the writing and not faults of a layout: a missing viewport or picture,
  // numbers too few or too many, a button without a name, an unknown word, a second viewport.
  for (const char* wrong : {"", "viewport 360 640\n", "picture 0 0 1 1\n", "viewport 360\npicture 0 0 1 1\n",
                            "viewport 360 640\npicture 0 0 1 1\nbutton 1 2 3 4\n",
                            "viewport 360 640\npicture 0 0 1 1\nbutton b 1 2 3 4 5\n",
                            "viewport 360 640\npicture 0 0 1 1\nknob b 1 2 3 4\n",
                            "viewport 360 640\nviewport 360 640\npicture 0 0 1 1\n"})
    EXPECT_THROW(PageLayoutFaults(wrong), std::invalid_argument) << wrong;
}

// The checker's layout command: exit 0 when the layout holds, 1 with each fault said, 2 for a wrong file.
TEST(ScreenProgramTest, LayoutSaysEachFault) {
  TempFolder folder;
  const std::string program = ORVEX_SCREEN_PROGRAM;
  // Each call replaces both the layout and the output, so `said` below holds the words of the
  // second run.
  auto run = [&](const std::string& text) {
    const std::string file = Write(folder, "layout", text);
    const int status = std::system((program + " layout " + file + " >" + folder.path + "/out 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The button begins at 50, where the picture ends, and ends at 100, where the window ends:
  // touching on both sides is no fault. In the next call it begins at 40 and covers ten columns of
  // the picture.
  EXPECT_EQ(run("viewport 100 100\npicture 0 0 50 50\nbutton a 50 0 50 50\n"), 0);
  EXPECT_EQ(run("viewport 100 100\npicture 0 0 50 50\nbutton a 40 0 50 50\n"), 1);
  std::ifstream out(folder.path + "/out");
  const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("a (40,0 50 x 50) covers the picture"), std::string::npos) << said;
  EXPECT_EQ(run("viewport 100 100\n"), 2);
}

}  // namespace

namespace {

// A picture of w x h pixels of one colour, for the icon cases.
IconPicture Plain(int w, int h, std::uint32_t argb) {
  return IconPicture{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), argb)};
}

TEST(WindowIconTest, ThePropertyIsReadPictureByPictureAndABrokenOneRefused) {
  // The values are a width, a height and then width * height pixels, picture after picture. Here 2
  // x 1 takes two pixels, and the rest is a 1 x 1 picture with one.
  const std::vector<IconPicture> two = IconsOfProperty({2, 1, 0xFF000001, 0xFF000002, 1, 1, 0x80FFFFFF});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].width, 2);
  EXPECT_EQ(two[0].height, 1);
  EXPECT_EQ(two[0].argb, (std::vector<std::uint32_t>{0xFF000001, 0xFF000002}));
  EXPECT_EQ(two[1].argb, (std::vector<std::uint32_t>{0x80FFFFFF}));
  EXPECT_TRUE(IconsOfProperty({}).empty());
  // The second case announces 2 x 2 = 4 pixels and has three. The third has one whole picture
  // before a 1 x 2 that lacks a pixel, so the reader must refuse the property and not give back
  // the part it could read. An empty property, above, is no error.
  const struct {
    const char* name;
    std::vector<unsigned long> values;
  } broken[] = {
      {"a width alone", {2}},
      {"a picture cut short", {2, 2, 1, 2, 3}},
      {"a second picture cut short", {1, 1, 5, 1, 2, 6}},
      {"no width", {0, 1}},
      {"no height", {1, 0, 5}},
  };
  for (const auto& c : broken) EXPECT_THROW(IconsOfProperty(c.values), std::runtime_error) << c.name;
}

TEST(WindowIconTest, TheWindowMustShowTheShippedSizesEachWithItsPixels) {
  const std::vector<IconPicture> shipped = {Plain(2, 2, 0xFF102030), Plain(1, 1, 0xFFFFFFFF)};
  IconPicture onePixelOff = shipped[0];
  // Index 3 of a 2 x 2 picture is the pixel (1, 1), which the message has to name.
  onePixelOff.argb[3] = 0xFF102031;
  IconPicture halfSeen = shipped[0];
  // Index 1 is the pixel (1, 0). Its colour stays and only the top byte goes from FF to 7F, so
  // transparency must be compared too.
  halfSeen.argb[1] = 0x7F102030;
  // Nothing of a pixel with a top byte of 0 can be seen, so black here and white in the shipped
  // picture must count as equal.
  IconPicture transparent = Plain(1, 1, 0x00000000);
  const std::vector<IconPicture> transparentShipped = {Plain(1, 1, 0x00FFFFFF)};
  const struct {
    const char* name;
    std::vector<IconPicture> shown;
    // A reference: the vectors named in the cases are locals above and outlive the array.
    const std::vector<IconPicture>& shipped;
    std::string says;  // a part of the one difference said, or empty when none
  } cases[] = {
      {"the same", {shipped[1], shipped[0]}, shipped, ""},
      {"a size shown twice", {shipped[0], shipped[1], shipped[0]}, shipped, ""},
      {"wholly transparent pixels of other colours", {transparent}, transparentShipped, ""},
      {"no icon", {}, {}, "the window shows no icon"},
      {"a size left out", {shipped[0]}, shipped, "the shipped 1 x 1 icon is not shown"},
      {"a size not shipped",
       {shipped[0], shipped[1], Plain(3, 3, 0xFF102030)},
       shipped,
       "shows a 3 x 3 icon, which is not shipped"},
      {"one pixel off",
       {onePixelOff, shipped[1]},
       shipped,
       "differs from the shipped one in 1 of 4 pixels (the first at 1,1: FF102031 shown, FF102030 shipped)"},
      {"another transparency", {halfSeen, shipped[1]}, shipped, "in 1 of 4 pixels (the first at 1,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> said = IconDifferences(c.shown, c.shipped);
    if (c.says.empty()) {
      // front() needs at least one element. gtest evaluates what is streamed only when the
      // expectation fails, and then there is one.
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    }
  }
}

// The packaging's icons, as the asset generator made them, keep their transparent corners.
TEST(WindowIconTest, AShippedPngIsReadWithItsTransparency) {
  const IconPicture icon =
      ReadIconPng(std::string(ORVEX_SOURCE_DIR) + "/packaging/icons/32x32/studio.moonworks.Orvex.png");
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  ASSERT_EQ(icon.argb.size(), 32u * 32u);
  EXPECT_LT(icon.argb.front() >> 24, 0xFFu);        // a rounded corner
  // Index 16 * 32 + 16 is the pixel (16, 16), and the shift leaves its top byte, the transparency,
  // where FF is fully opaque.
  EXPECT_EQ(icon.argb[16 * 32 + 16] >> 24, 0xFFu);  // the middle
  EXPECT_THROW(ReadIconPng(std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp"), std::runtime_error);
}

TEST(WindowIconTest, TheIconCommandWantsAWindowAndPictures) {
  // Neither a window nor a picture, a picture without a window, a window without a picture: each
  // is a wrong call and ends with 2.
  for (const char* args : {" icon", " icon a.png", " icon --window 5"}) {
    const std::string command = std::string(ORVEX_SCREEN_PROGRAM) + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
  }
}

}  // namespace
