// The checker every test that reads the game's screen back calls: the screen map's places, screenshots judged
// by the screen checks, the off-screen game's picture of a script, and on an X display the window read back,
// waited on and played with a recorded game's script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/Replay.h"
#include "screen/PageLayout.h"
#include "screen/ScreenPlan.h"
#include "screen/WholeScreen.h"
#include "screen/WindowIcon.h"
#include "screen/X11Screen.h"
#include "support/BoxChecks.h"
#include "support/PictureFile.h"
#include "support/ScreenChecks.h"
#include "support/ScreenMap.h"

namespace {

// Printed by main after the message of a wrong call, as the argument of a %s, so a percent sign in
// it would need no doubling. Nothing ties the text to the code: a command added to Run, an option
// added to Parse or a bound changed in a check (over 100 dark pixels, over 50 red) has to be
// changed here by hand as well.
constexpr const char* kUsage =
    "usage: orvex_screen COMMAND ...\n"
    "  region NAME...                 each region of the screen map as X Y W H\n"
    "  point NAME [AREA]              the middle of a region, X Y (where a click on it goes): in the "
    "drawing\n"
    "                                 area, or on the screen where AREA shows it (--at, --scale, --centred)\n"
    "  seed SCRIPT                    the seed of a script's \"seed N\" line (exit 1 when it has none)\n"
    "  picture SCRIPT OUT             the off-screen game's picture at the end of the script, as PNG or PPM\n"
    "  check IMAGE [AREA] CHECK...    the checks on the drawing area of a picture file (PNG, PPM, BMP)\n"
    "  box-text --window ID [--timeout S]\n"
    "                                 reads the game's own error box until its message is drawn (over 100\n"
    "                                 dark pixels right of its icon, below its margin, above its button)\n"
    "  plan SCRIPT DIR                the script's steps for a screen this program cannot drive: DIR/plan, "
    "a\n"
    "                                 line a step (key NAME, click X Y BUTTON, flight, pace MS, rest FILE,\n"
    "                                 check CHECK), and the rest pictures DIR/rest-N.png\n"
    "  layout FILE                    a page's picture and touch buttons, in CSS px (lines viewport W H,\n"
    "                                 picture X Y W H, button NAME X Y W H): each button at least 44 x 44,\n"
    "                                 all in the window, no button on another or on the picture\n"
    "  shoot OUT [AREA] [--screen]    the drawing area (or the whole screen) on the X display into a PNG "
    "file\n"
    "  locate IMAGE                   where the drawing area is in a picture of a screen, X Y, by its frame "
    "lines\n"
    "  around IMAGE --at X,Y --size W,H --below N|--above N\n"
    "                                 the pixels not black in the W x H top-left part of the picture outside "
    "the\n"
    "                                 drawing area at X,Y: fewer than N, or more\n"
    "  wait [AREA] [--timeout S] [--keep FILE] CHECK...\n"
    "                                 reads the X display until every check holds\n"
    "  play SCRIPT --window ID [--timeout S] [--keep DIR]\n"
    "                                 plays the script in the window and waits at every rest point until "
    "the\n"
    "                                 window shows the off-screen game's picture\n"
    "  message-box --window ID [--timeout S] [--keep FILE.ppm] text|icon...\n"
    "                                 reads the window of a system message box (Wine's) until it shows its\n"
    "                                 text (over 100 dark pixels right of the icon, above the button) and "
    "its\n"
    "                                 error icon (over 50 red pixels in its top-left 56 x 56)\n"
    "  icon --window ID [--timeout S] PNG...\n"
    "                                 reads the window's icon (_NET_WM_ICON) until it holds exactly the "
    "sizes of\n"
    "                                 the PNG files, each with their pixels\n"
    "  AREA: --window ID (the inside of that X window; with --clip it may stand partly off the screen, read\n"
    "  black there), or --at X,Y and --scale N (where and how large the drawing area is shown in the "
    "picture\n"
    "  or on the screen), or --centred (the whole picture or screen shows it centred at the largest whole\n"
    "  scale that fits, on black bars, each pixel a square of its colour: a fault there fails as the check\n"
    "  \"centred\"). A reference in a check (same:REGION=REF,\n"
    "  picture=REF) is a picture file or a script (SCRIPT.replay: its off-screen picture at the end).\n"
    "  Exit codes: 0 all checks hold, 1 one does not (each said on stdout), 2 a wrong call or file.\n";

// What Parse made of the command line, one set for all commands; each command reads the fields it
// knows and the others stay without effect. A window of 0 means that none was given, which play,
// box-text, message-box and icon refuse, while shoot and wait then read the rectangle at x, y. The
// timeout is in seconds and may be a fraction.
struct Options {
  unsigned long window = 0;
  int x = 0;
  int y = 0;
  int scale = 1;
  bool centred = false;
  bool clip = false;
  bool screen = false;  // shoot: the whole screen rather than the drawing area
  int width = 0;        // around: the part of the picture looked at
  int height = 0;
  // Optional rather than a number with a special value, so that a bound of 0 differs from no
  // bound: --above 0 asks for at least one lit pixel.
  std::optional<int> below;  // around: fewer pixels than this may be lit
  std::optional<int> above;  // around: more than this must be
  double timeout = 30;
  std::string keep;
  std::vector<std::string> rest;  // the words that are not options
};

// Walks the words once from index `from`; options may stand before, between or after the plain
// words, whose order is kept in rest. A word that starts with dashes but matches no option is not
// refused here: it lands in rest, where it counts as a word of the command.
Options Parse(int argc, char** argv, int from) {
  Options o;
  for (int i = from; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next word and moves i past it, so the loop does not read it a second time as an
    // option or a plain word. The word is taken whatever it looks like, which lets a value begin
    // with a dash, as in --at -8,40.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--window") {
      // Base 0 lets the prefix decide, so an ID is taken in hexadecimal (0x1e00007) as well as in
      // decimal.
      o.window = std::stoul(value(), nullptr, 0);
    } else if (a == "--at") {
      const std::string v = value();
      if (std::sscanf(v.c_str(), "%d,%d", &o.x, &o.y) != 2) throw std::invalid_argument("--at X,Y: " + v);
    } else if (a == "--scale") {
      o.scale = std::stoi(value());
      if (o.scale < 1 || o.scale > 16) throw std::invalid_argument("--scale from 1 to 16");
    } else if (a == "--screen") {
      o.screen = true;
    } else if (a == "--size") {
      const std::string v = value();
      if (std::sscanf(v.c_str(), "%d,%d", &o.width, &o.height) != 2)
        throw std::invalid_argument("--size W,H: " + v);
    } else if (a == "--below") {
      o.below = std::stoi(value());
    } else if (a == "--above") {
      o.above = std::stoi(value());
    } else if (a == "--clip") {
      o.clip = true;
    } else if (a == "--centred") {
      o.centred = true;
    } else if (a == "--timeout") {
      o.timeout = std::stod(value());
    } else if (a == "--keep") {
      o.keep = value();
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

// References by name: a script's picture at its end (played once), else a picture file.
Framebuffer Reference(const std::string& name) {
  // Kept for the life of the program because a wait asks for its references again at every reading
  // of the screen, some 20 ms apart, and playing a whole script each time would slow the polling
  // down. A picture file is not kept: it is read anew at each call.
  static std::map<std::string, Framebuffer> played;
  // The ending is 7 characters long and something must stand before it, so "a.replay" is a script
  // while a file named just ".replay" is read as a picture. The size test comes first because
  // size() - 7 would wrap round for a shorter name.
  if (name.size() > 7 && name.compare(name.size() - 7, 7, ".replay") == 0) {
    auto it = played.find(name);
    if (it == played.end()) it = played.emplace(name, Play(ReadRecording(name)).picture).first;
    return it->second;
  }
  return ReadArea(name);
}

// The checker with Reference plugged in, so that the name after an equals sign in a check may be a
// script as well as a picture file, in every command that judges checks.
ScreenChecker Checker() {
  ScreenChecker checker;
  checker.reference = Reference;
  return checker;
}

// A PPM file when the name ends in .ppm, else a PNG file.
bool WritePictureFile(const std::string& path, const Framebuffer& picture) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) return WritePicture(path, picture);
  return WritePng(path, picture);
}

// Turns a list of failures into the exit code: one line each on stdout and 1, or nothing and 0. An
// empty list therefore counts as success, and a caller that gave up for another reason has to
// return 1 itself, as Wait does.
int Report(const std::vector<std::string>& failing) {
  for (const std::string& f : failing) std::printf("%s\n", f.c_str());
  return failing.empty() ? 0 : 1;
}

// Reads the whole file before judging it; a file that cannot be opened is a wrong call (exit 2), a
// fault in the layout a failed check (exit 1).
int Layout(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::invalid_argument("cannot read " + file);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named text instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Report(PageLayoutFaults(text));
}

// Writes one line for each step in the script's order, so that another driver can follow the file
// from top to bottom. The rest pictures are numbered from 1 as they are written, and a picture
// that cannot be written ends the command at once.
int Plan(const std::string& script, const std::string& dir) {
  const std::vector<ScreenStep> steps = PlanOf(ReadRecording(script));
  std::ofstream plan(dir + "/plan");
  int rests = 0;
  const Framebuffer* last = nullptr;
  std::string lastFile;
  for (const ScreenStep& s : steps) {
    switch (s.kind) {
      case ScreenStep::Kind::Key:
        plan << "key " << s.name << "\n";
        break;
      case ScreenStep::Kind::Click:
        plan << "click " << s.x << " " << s.y << " " << s.name << "\n";
        break;
      case ScreenStep::Kind::Flight:
        plan << "flight\n";
        break;
      case ScreenStep::Kind::Pace:
        plan << "pace " << s.ms << "\n";
        break;
      case ScreenStep::Kind::Check:
        plan << "check " << s.check << "\n";
        break;
      case ScreenStep::Kind::Rest:
        // A rest point whose picture equals the one just before it names the same file again. Only
        // the previous one is compared: pictures A, A, B, A give rest-1, rest-1, rest-2, rest-3.
        if (!last || !(*last == s.picture)) {
          lastFile = "rest-" + std::to_string(++rests) + ".png";
          if (!WritePng(dir + "/" + lastFile, s.picture))
            throw std::runtime_error("cannot write " + dir + "/" + lastFile);
        }
        // A pointer into `steps`, which stays unchanged until the loop is over, so the picture
        // need not be copied. It would dangle if the loop took its steps by value.
        last = &s.picture;
        plan << "rest " << lastFile << "\n";
        break;
    }
  }
  // A stream remembers its first failure, so this one test after the loop also covers the opening
  // of the file and every line written before.
  if (!plan.flush()) throw std::runtime_error("cannot write " + dir + "/plan");
  return 0;
}

using SteadyClock = std::chrono::steady_clock;

// Reads the screen until `holds` says yes of the drawing area or the time is up; the last capture in `area`.
template <typename Holds>
bool WaitFor(X11Screen& screen, double seconds, Framebuffer& area, std::string& seen, Holds holds) {
  // The deadline is fixed once from the steady clock, so setting the system's time neither
  // shortens nor lengthens the wait.
  const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string why;
    if (screen.Capture(area, why)) {
      // `holds` gets `seen` to describe what is still wrong with this picture; the caller prints
      // it if the time runs out, so it should be set or cleared at each call or an older text
      // stays.
      if (holds(area, seen)) return true;
    } else {
      // A picture that cannot be read is no failure yet: the window may be moving or not there
      // yet, so the reason is noted and the reading tried again.
      seen = why;
    }
    // Looked at after a reading, not before, so even a timeout of 0 reads the screen once. The
    // last reading may begin a little after the deadline, following the 20 ms pause.
    if (SteadyClock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Meant for the path of a wait that gave up: an empty path, the default without --keep, does
// nothing, and a picture that cannot be written only leaves out the message, since the wait has
// already failed.
void Keep(const std::string& path, const Framebuffer& area) {
  if (path.empty()) return;
  if (WritePictureFile(path, area)) std::printf("the last picture read from the screen: %s\n", path.c_str());
}

// The drawing area of a picture that shows it centred on bars; a fault of the bars or the squares is added to
// the failing checks.
Framebuffer CentredArea(const Image& image, std::vector<std::string>& failing) {
  // The place is worked out from the picture's own size, so the same code serves a file and a
  // screen, and a screen that changes its size between two readings.
  const CentredPlacement p = CentredOn(image.width, image.height);
  std::string seen;
  // Added to the list, not put in its place, so a caller that polls must empty the list before
  // each call. The area is returned even after a fault, which lets the other checks be judged and
  // the picture be kept.
  if (ScaledPictureFaults(image, p, seen) != 0) failing.push_back("centred: " + seen);
  return AreaOf(image, p.x, p.y, p.scale);
}

// The form of Wait for a screen that shows the area centred. It has a loop of its own because it
// needs the whole screen, bars included, where WaitFor hands over the drawing area alone. The
// window, place, scale and clip options have no effect here.
int WaitCentred(const Options& o) {
  X11Screen screen(0, 0, 0, 1);
  const ScreenChecker checker = Checker();
  const auto end = SteadyClock::now() + std::chrono::duration<double>(o.timeout);
  Framebuffer area;
  std::vector<std::string> failing;
  for (;;) {
    Image image;
    std::string why;
    // Each round is judged afresh; without this a fault seen once, say while the window was still
    // opening, would keep the wait from ever succeeding.
    failing.clear();
    if (screen.CaptureScreen(image, why)) {
      area = CentredArea(image, failing);
      for (const std::string& f : checker.Failing(area, o.rest)) failing.push_back(f);
      if (failing.empty()) return 0;
    } else {
      // The reason takes the place of the checks, as there is no new picture to judge. `area` is
      // not assigned here and still holds the last one that was read, which is what --keep then
      // writes.
      failing = {why};
    }
    if (SteadyClock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not within %g s:\n", o.timeout);
  Keep(o.keep, area);
  Report(failing);
  return 1;
}

// `seen` serves twice: CaptureWindow leaves its reason there when it fails, and after a good
// reading the size and the count replace it, so the line printed at the end tells of the last
// attempt either way.
int BoxText(const Options& o) {
  if (o.window == 0) throw std::invalid_argument("box-text needs --window ID");
  X11Screen screen(o.window, 0, 0, 1);
  const auto end = SteadyClock::now() + std::chrono::duration<double>(o.timeout);
  std::string seen;
  for (;;) {
    Image box;
    if (screen.CaptureWindow(box, seen)) {
      const int n = DarkPixelsRightOfIcon(box, kGameErrorBox);
      seen = "the box is " + std::to_string(box.width) + " x " + std::to_string(box.height) + " with " +
             std::to_string(n) + " dark pixels in its text area";
      // Strictly more: 100 dark pixels keep it waiting, 101 end it. The same bound is used for the
      // text of a system message box.
      if (n > 100) {
        std::printf("%s\n", seen.c_str());
        return 0;
      }
    }
    if (SteadyClock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not within %g s: %s\n", o.timeout, seen.c_str());
  return 1;
}

int Wait(const Options& o) {
  // Decided first, before a connection for the ordinary reading is opened, as WaitCentred opens
  // its own.
  if (o.centred) return WaitCentred(o);
  X11Screen screen(o.window, o.x, o.y, o.scale);
  if (o.clip) screen.ClipToScreen();
  const ScreenChecker checker = Checker();
  Framebuffer area;
  std::string seen;
  std::vector<std::string> failing;
  const bool held = WaitFor(screen, o.timeout, area, seen, [&](const Framebuffer& a, std::string& s) {
    failing = checker.Failing(a, o.rest);
    // Clears the reason of an earlier failed reading, so that after the loop `seen` has text only
    // if the very last reading failed. The failing checks are kept apart in `failing`.
    s.clear();
    return failing.empty();
  });
  if (held) return 0;
  std::printf("not within %g s:\n", o.timeout);
  if (!seen.empty()) std::printf("%s\n", seen.c_str());
  Keep(o.keep, area);
  Report(failing);
  // Not Report's result: if no picture could ever be read, `failing` is still empty and Report
  // would give 0 for a wait that failed.
  return 1;
}

// Where the drawing area is in a picture of the screen, found by its frame lines.
int Locate(const std::string& file) {
  const auto place = LocateArea(ReadImage(file));
  // Finding no area is an answer about the picture, hence exit 1 and a line on stdout, and not the
  // 2 of a wrong call.
  if (!place) {
    std::printf("no drawing area with whole frame lines in %s\n", file.c_str());
    return 1;
  }
  std::printf("%d %d\n", place->x, place->y);
  return 0;
}

// The lit pixels of a part of the screen around the drawing area, held against a bound.
int Around(const std::string& file, const Options& o) {
  if (o.width < 1 || o.height < 1 || (!o.below && !o.above))
    throw std::invalid_argument("around needs --size W,H and --below N or --above N");
  const int lit = InkAround(ReadImage(file), o.x, o.y, o.width, o.height);
  // Both bounds are strict and may be given together: --below 10 --above 2 holds for 3 to 9 lit
  // pixels. A bound that was not given always holds; the test above made sure there is at least
  // one.
  const bool holds = (!o.below || lit < *o.below) && (!o.above || lit > *o.above);
  std::printf("%d pixels not black around the drawing area at (%d,%d) in %d x %d\n", lit, o.x, o.y, o.width,
              o.height);
  return holds ? 0 : 1;
}

int Shoot(const std::string& out, const Options& o) {
  if (o.screen) {
    Image image;
    std::string why;
    // Tried once, without the timeout. The drawing area below is waited for instead, unless it is
    // the centred one.
    if (!X11Screen(0, 0, 0, 1).CaptureScreen(image, why)) {
      std::printf("%s\n", why.c_str());
      return 1;
    }
    // The whole screen is written as PNG whatever the name; only a drawing area becomes a PPM when
    // the name ends in .ppm.
    if (!WritePng(out, image)) throw std::runtime_error("cannot write " + out);
    return 0;
  }
  X11Screen screen(o.window, o.x, o.y, o.scale);
  if (o.clip) screen.ClipToScreen();
  Framebuffer area;
  std::string why;
  if (o.centred) {
    Image image;
    if (!X11Screen(0, 0, 0, 1).CaptureScreen(image, why)) {
      std::printf("%s\n", why.c_str());
      return 1;
    }
    // The area is cut out without judging the bars or the squares, since shoot only takes a
    // picture; check and wait are the commands that fail on those.
    const CentredPlacement p = CentredOn(image.width, image.height);
    area = AreaOf(image, p.x, p.y, p.scale);
  } else if (!WaitFor(screen, o.timeout, area, why, [](const Framebuffer&, std::string&) { return true; })) {
    std::printf("%s\n", why.c_str());
    return 1;
  }
  if (!WritePictureFile(out, area)) throw std::runtime_error("cannot write " + out);
  return 0;
}

// Sends keys and clicks without asking whether they arrived; the rest points and checks between
// them hold the script back until the window has caught up. The first one that fails ends the run,
// because the later steps build on the state it should have reached.
int PlayOnScreen(const std::string& script, const Options& o) {
  if (o.window == 0) throw std::invalid_argument("play needs --window ID");
  const std::vector<ScreenStep> steps = PlanOf(ReadRecording(script));
  X11Screen screen(o.window, o.x, o.y, o.scale);
  const ScreenChecker checker = Checker();
  // Set here so that a pace before any flight step counts from the start of the run.
  auto flightStart = SteadyClock::now();
  int rests = 0;
  for (const ScreenStep& s : steps) {
    Framebuffer area;
    std::string seen;
    bool held = true;
    switch (s.kind) {
      case ScreenStep::Kind::Key:
        screen.Key(s.name);
        break;
      case ScreenStep::Kind::Click:
        screen.Click(s.x, s.y, s.name);
        break;
      case ScreenStep::Kind::Flight:
        // The zero point of the pace steps that follow. Times are counted from here and not from
        // the previous pace, so delays do not add up: after a flight, pace 500 and pace 800 end
        // 500 and 800 ms after this moment, the second about 300 ms after the first. One whose
        // time is already past does not wait.
        flightStart = SteadyClock::now();
        break;
      case ScreenStep::Kind::Pace:
        // the real loop runs the flight's ticks by its clock: nothing on the screen says when they have run
        std::this_thread::sleep_until(flightStart + std::chrono::milliseconds(s.ms));
        break;
      case ScreenStep::Kind::Check:
        held = WaitFor(screen, o.timeout, area, seen, [&](const Framebuffer& a, std::string& out) {
          const CheckOutcome c = checker.Check(a, s.check);
          out = s.check + ": " + c.seen;
          return c.holds;
        });
        break;
      case ScreenStep::Kind::Rest:
        ++rests;
        held = WaitFor(screen, o.timeout, area, seen, [&](const Framebuffer& a, std::string& out) {
          out = DescribeDifference(a, s.picture);
          // The whole area must be equal, pixel for pixel; the description is made for the message
          // and does not decide.
          return a == s.picture;
        });
        break;
    }
    // Steps that wait for nothing leave `held` true and go straight on.
    if (held) continue;
    std::printf("%s: after \"%s\", not within %g s: %s\n", script.c_str(), s.line.c_str(), o.timeout,
                seen.c_str());
    if (!o.keep.empty()) {
      Keep(o.keep + "/screen.png", area);
      // Only a rest step has a whole picture to compare with, so a failed check leaves screen.png
      // alone.
      if (s.kind == ScreenStep::Kind::Rest && WritePng(o.keep + "/expected.png", s.picture))
        std::printf("the off-screen game's picture there: %s/expected.png\n", o.keep.c_str());
    }
    return 1;
  }
  std::printf("%s: played, the window showed the off-screen game's picture at %d rest points\n",
              script.c_str(), rests);
  return 0;
}

// What a message box's picture shows of one thing asked for: text, or icon; "" when it holds.
std::string MessageBoxLacks(const Image& box, const std::string& what) {
  // Returns the sentence to print rather than a bool, so the list of what is lacking can go
  // straight to Report. A word other than text or icon throws, which MessageBoxOnScreen uses to
  // test its words beforehand.
  const std::string size = std::to_string(box.width) + " x " + std::to_string(box.height);
  if (what == "text") {
    const int dark = DarkPixelsRightOfIcon(box);
    return dark > 100 ? ""
                      : "text: the box is " + size + " with " + std::to_string(dark) +
                            " dark pixels in its text area";
  }
  if (what == "icon") {
    const int red = RedPixelsOfIcon(box);
    return red > 50 ? "" : "icon: " + std::to_string(red) + " red pixels in the box's top-left corner";
  }
  throw std::invalid_argument("message-box checks are text and icon, not " + what);
}

// A picture of any size as a binary PPM, to look at when a wait gave up.
bool WriteImagePpm(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (const Pixel p : image.pixels) {
    // A pixel is 0xRRGGBB in one number, while the format wants the three bytes in the order red,
    // green, blue: 0x123456 is written as 12 34 56, whatever the byte order of the machine.
    const char rgb[] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                        static_cast<char>(p & 0xFF)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out.flush());
}

int MessageBoxOnScreen(const Options& o) {
  if (o.window == 0) throw std::invalid_argument("message-box needs --window ID");
  // Run on an empty picture just for the exception, before the display is opened; a misspelt word
  // would otherwise show up only once the box could be read. The results are dropped.
  for (const std::string& what : o.rest) MessageBoxLacks(Image{}, what);  // unknown words are wrong calls
  X11Screen screen(o.window, 0, 0, 1);
  Image box;
  std::vector<std::string> lacking;
  std::string why;
  const auto end = SteadyClock::now() + std::chrono::duration<double>(o.timeout);
  for (;;) {
    lacking.clear();
    if (screen.CaptureWindow(box, why)) {
      // A good reading makes the reason of an earlier failed one stale, so it must not be printed
      // when the wait gives up.
      why.clear();
      for (const std::string& what : o.rest)
        if (const std::string lacks = MessageBoxLacks(box, what); !lacks.empty()) lacking.push_back(lacks);
      if (lacking.empty()) {
        std::printf("the box is %d x %d: %d dark pixels right of its icon, %d red in its icon\n", box.width,
                    box.height, DarkPixelsRightOfIcon(box), RedPixelsOfIcon(box));
        return 0;
      }
    }
    if (SteadyClock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not within %g s:\n", o.timeout);
  if (!why.empty()) std::printf("%s\n", why.c_str());
  if (!o.keep.empty() && box.width > 0 && WriteImagePpm(o.keep, box))
    std::printf("the last picture of the box: %s\n", o.keep.c_str());
  return Report(lacking);
}

int IconOnScreen(const Options& o) {
  if (o.window == 0) throw std::invalid_argument("icon needs --window ID");
  std::vector<IconPicture> shipped;
  // Read once, before the display is opened and the timeout starts, so the time for decoding the
  // files does not count against the window.
  for (const std::string& file : o.rest) shipped.push_back(ReadIconPng(file));
  X11Screen screen(o.window, 0, 0, 1);
  std::vector<unsigned long> values;
  std::vector<std::string> differences;
  std::string why;
  const auto end = SteadyClock::now() + std::chrono::duration<double>(o.timeout);
  for (;;) {
    if (screen.IconProperty(values, why)) {
      why.clear();
      const std::vector<IconPicture> shown = IconsOfProperty(values);
      // Compares the whole set at once, not file by file, so that a size too many in the window
      // counts as well as one that is missing. The property may be set late or replaced, hence the
      // new comparison in each round.
      differences = IconDifferences(shown, shipped);
      if (differences.empty()) {
        std::string sizes;
        for (const IconPicture& icon : shown)
          sizes +=
              (sizes.empty() ? "" : ", ") + std::to_string(icon.width) + " x " + std::to_string(icon.height);
        std::printf("the window's icon: %s, each the shipped picture of its size\n", sizes.c_str());
        return 0;
      }
    }
    if (SteadyClock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not within %g s:\n", o.timeout);
  if (!why.empty()) {
    std::printf("%s\n", why.c_str());
    // Said outright, because `differences` may still be empty when the property was never read,
    // and Report would then give 0.
    return 1;
  }
  return Report(differences);
}

// Picks the command by its name and its number of plain words together. A known name with the
// wrong number of words matches no line and falls through to the exception at the end, so it gets
// the usage text like an unknown name.
int Run(int argc, char** argv) {
  if (argc < 2) throw std::invalid_argument("no command");
  const std::string command = argv[1];
  const Options o = Parse(argc, argv, 2);
  const auto& w = o.rest;
  if (command == "region" && !w.empty()) {
    for (const std::string& name : w) {
      const ScreenRegion& r = Region(name);
      std::printf("%d %d %d %d\n", r.x, r.y, r.w, r.h);
    }
    return 0;
  }
  if (command == "point" && w.size() == 1) {
    int x = o.x;
    int y = o.y;
    int scale = o.scale;
    if (o.centred) {
      int screenW = 0;
      int screenH = 0;
      X11Screen(0, 0, 0, 1).Size(screenW, screenH);
      const CentredPlacement p = CentredOn(screenW, screenH);
      x = p.x;
      y = p.y;
      scale = p.scale;
    }
    // The region's middle is in the area's own pixels, so it is scaled first and then moved: --at
    // 100,50 --scale 2 and a middle of (40, 30) give 180 110. Without options the place is 0,0 and
    // the scale 1, which leaves the drawing area's own coordinates.
    std::printf("%d %d\n", x + Region(w[0]).CentreX() * scale, y + Region(w[0]).CentreY() * scale);
    return 0;
  }
  if (command == "seed" && w.size() == 1) {
    const auto seed = SeedOf(ReadRecording(w[0]));
    if (!seed) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(*seed));
    return 0;
  }
  if (command == "picture" && w.size() == 2) {
    if (!WritePictureFile(w[1], Play(ReadRecording(w[0])).picture))
      throw std::runtime_error("cannot write " + w[1]);
    return 0;
  }
  if (command == "check" && w.size() >= 2) {
    const Image image = ReadImage(w[0]);
    std::vector<std::string> failing;
    const Framebuffer area = o.centred ? CentredArea(image, failing) : AreaOf(image, o.x, o.y, o.scale);
    // The first word is the picture, the others are the checks. Faults of the bars, if --centred
    // found some, are already in `failing` and stay ahead of these.
    for (const std::string& f : Checker().Failing(area, {w.begin() + 1, w.end()})) failing.push_back(f);
    const int result = Report(failing);
    // Kept only when something failed; whether the file could be written does not change the
    // result.
    if (result != 0 && !o.keep.empty()) WritePictureFile(o.keep, area);
    return result;
  }
  if (command == "plan" && w.size() == 2) return Plan(w[0], w[1]);
  if (command == "layout" && w.size() == 1) return Layout(w[0]);
  if (command == "locate" && w.size() == 1) return Locate(w[0]);
  if (command == "around" && w.size() == 1) return Around(w[0], o);
  if (command == "shoot" && w.size() == 1) return Shoot(w[0], o);
  if (command == "wait" && !w.empty()) return Wait(o);
  if (command == "box-text" && w.empty()) return BoxText(o);
  if (command == "play" && w.size() == 1) return PlayOnScreen(w[0], o);
  if (command == "message-box" && !w.empty()) return MessageBoxOnScreen(o);
  if (command == "icon" && !w.empty()) return IconOnScreen(o);
  throw std::invalid_argument("unknown command or wrong number of words: " + command);
}

}  // namespace

// Keeps 2 apart from the 0 and 1 that Run returns, so a test can tell a check that does not hold
// from a run that could not be made.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::invalid_argument& e) {
    // This handler must stand before the one for std::exception, its base class, which would
    // otherwise catch these too and leave out the usage. It also gets the words that std::stoi and
    // its kin cannot read as a number, as in --scale big; a number too large for its type goes to
    // the other handler.
    std::fprintf(stderr, "orvex_screen: %s\n%s", e.what(), kUsage);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex_screen: %s\n", e.what());
  }
  return 2;
}
