// Reads, plays and writes recorded games on the test window with its controlled clock, sound and draws.
#include "replay/Replay.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/base/Random.h"
#include "platform/drawing/TextRenderer.h"
#include "support/GameFixture.h"
#include "support/PictureFile.h"
#include "support/ScreenChecks.h"
#include "support/ScreenMap.h"

namespace {

// Turns the text of a recorded game into a played one and its end into text that can be compared.
// ReadRecording splits a file into event lines and expectations, passing the events through Event
// without a game so that mistakes are found with their line number. Play gives the leading draws
// and seed to the game's start-up, sends the remaining lines through the same Event with a game,
// and returns the observed values and picture. RecordedText writes those values as expectations,
// and Differences compares two sets of them.
constexpr const char* kExpect = "expect";

// A static inside the function is built at the first call, so it is ready even for a caller that
// runs during static initialisation.
const std::map<std::string, std::uint16_t>& KeyNames() {
  static const std::map<std::string, std::uint16_t> names = {
      {"Space", VK_SPACE},   {"Up", VK_UP}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"PageUp", VK_PRIOR},
      {"PageDown", VK_NEXT}, {"S", 'S'},    {"1", '1'},        {"2", '2'},          {"Esc", VK_ESCAPE}};
  return names;
}

std::uint64_t Seed(const std::vector<std::string>& w, const std::string& line) {
  std::size_t used = 0;
  unsigned long long seed = 0;
  try {
    // With a wrong number of words an empty string is parsed, which throws and ends in the common
    // error below.
    seed = std::stoull(w.size() == 2 ? w[1] : std::string(), &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The first character must be a digit because stoull also takes a sign, and would turn "-1" into
  // a huge number. Comparing used with the word's length refuses trailing text such as "12x".
  if (w.size() != 2 || used == 0 || used != w[1].size() || w[1][0] < '0' || w[1][0] > '9')
    throw std::runtime_error("seed takes one decimal number: " + line);
  return seed;
}

// The checks of "screen" lines: a reference that names a script (same:REGION=title.replay) is its picture at
// the end, a picture file otherwise.
ScreenChecker ScriptChecker() {
  ScreenChecker checker;
  checker.reference = [](const std::string& name) {
    const std::string suffix = ".replay";
    // The name must be longer than the suffix, so a bare ".replay" is taken for a picture file.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return Play(ReadRecording(name)).picture;
    return ReadArea(name);
  };
  return checker;
}

// The check of a "screen CHECK" line: the rest of the line, blanks inside it kept.
std::string ScreenCheckOf(const std::string& line) {
  // The line's first word is "screen", so the first match is that word and 6 is its length.
  const std::size_t at = line.find("screen") + 6;
  const std::size_t from = line.find_first_not_of(" \t", at);
  if (from == std::string::npos) throw std::runtime_error("screen without a check: " + line);
  return line.substr(from);
}

const std::map<std::string, TMouseButton>& ButtonNames() {
  static const std::map<std::string, TMouseButton> names = {
      {"left", TMouseButton::mbLeft}, {"right", TMouseButton::mbRight}, {"middle", TMouseButton::mbMiddle}};
  return names;
}

// Blank lines count as comments. The test for no words comes first, as words[0] would not exist.
bool IsComment(const std::vector<std::string>& words) {
  return words.empty() || words[0][0] == '#';
}

// A whole number from min to max, or an error naming the line.
int Number(const std::string& word, int min, int max, const std::string& line) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot use, so "12x" gives 12 with used 2 against a
  // length of 3, and is refused. After an exception used is 0, which fails the same comparison.
  if (used != word.size() || value < min || value > max)
    throw std::runtime_error("not a number from " + std::to_string(min) + " to " + std::to_string(max) +
                             ": " + line);
  return value;
}

double Draw(const std::string& word, const std::string& line) {
  std::size_t used = 0;
  double value = -1;
  try {
    value = std::stod(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Written as a negated range so that "nan", which stod accepts, is refused too: it fails both
  // comparisons.
  if (used != word.size() || !(value >= 0 && value < 1))
    throw std::runtime_error("a draw is a number from 0 up to 1: " + line);
  return value;
}

// The count after an event's own words, 1 when there is none.
int Count(const std::vector<std::string>& words, std::size_t at, const std::string& line) {
  // For "key Up 21" at is 2, so three words are allowed and the count is 21; "key Up" gives 1.
  if (words.size() > at + 1) throw std::runtime_error("too many words: " + line);
  return words.size() == at + 1 ? Number(words[at], 1, 100000, line) : 1;
}

}  // namespace

ClickAt ClickOf(const std::vector<std::string>& w, const std::string& line) {
  ClickAt at;
  std::size_t button = 3;
  // One character other than a digit or a minus makes the word a region name, so "click 10 20" is
  // read as a point.
  if (w.size() >= 2 && w[1].find_first_not_of("-0123456789") != std::string::npos) {
    // a region of the screen map: its middle
    if (w.size() > 3) throw std::runtime_error("click REGION [left|right|middle]: " + line);
    const ScreenRegion* region = nullptr;
    try {
      region = &Region(w[1]);
    } catch (const std::out_of_range& e) {
      // Thrown again as a runtime_error, the type ReadRecording catches to add the line number.
      throw std::runtime_error(std::string(e.what()) + ": " + line);
    }
    at.x = region->CentreX();
    at.y = region->CentreY();
    // A region takes one word where a point takes two, so the button comes one word earlier.
    button = 2;
  } else {
    if (w.size() < 3 || w.size() > 4) throw std::runtime_error("click X Y [left|right|middle]: " + line);
    at.x = Number(w[1], -1000, 1000, line);
    at.y = Number(w[2], -1000, 1000, line);
  }
  if (w.size() > button) {
    if (ButtonNames().count(w[button]) == 0) throw std::runtime_error("no such button: " + line);
    at.button = w[button];
  }
  return at;
}

namespace {

// Checks an event line and plays it when a game is given.
void Event(const std::string& line, Game* game) {
  // The words are checked whether or not there is a game, so reading and playing refuse the same
  // malformed lines.
  const std::vector<std::string> w = Words(line);
  if (IsComment(w)) return;
  const std::string& event = w[0];
  if (event == "draws") {
    if (w.size() < 2) throw std::runtime_error("draws without a number: " + line);
    for (std::size_t i = 1; i < w.size(); ++i) {
      const double r = Draw(w[i], line);
      // Added behind the draws still waiting, so the game takes them in the order of the script.
      if (game) game->random->draws.push_back(r);
    }
  } else if (event == "seed") {
    Seed(w, line);  // played before the game starts
  } else if (event == "screen") {
    const std::string check = ScreenCheckOf(line);
    // Without a game there is no picture, so reading a file only makes sure that a check is given.
    if (game) {
      const CheckOutcome outcome = ScriptChecker().Check(game->picture(), check);
      if (!outcome.holds) throw std::runtime_error("the screen check does not hold: " + check + ": " + outcome.seen);
    }
  } else if (event == "paint") {
    if (w.size() > 1) throw std::runtime_error("paint takes nothing more: " + line);
    if (game) game->Paint();
  } else if (event == "key") {
    if (w.size() < 2 || KeyNames().count(w[1]) == 0) throw std::runtime_error("no such key: " + line);
    const int times = Count(w, 2, line);
    // Without a game the loop ends at once, after the key and the count have been checked.
    for (int i = 0; game && i < times; ++i) game->Key(KeyNames().at(w[1]));
  } else if (event == "click") {
    const ClickAt at = ClickOf(w, line);
    if (game) game->Click(at.x, at.y, ButtonNames().at(at.button));
  } else if (event == "tick") {
    const int times = Count(w, 1, line);
    for (int i = 0; game && i < times; ++i) {
      // as the loop does: wait for the next deadline; a stopped timer lets one interval pass
      TTimer& timer = game->form().Timer1;
      if (const auto due = timer.NextDueNs()) {
        // Moves the clock exactly to the deadline, so no real time passes and the same script
        // gives the same ticks on a slow machine.
        game->clock.AdvanceNs(*due - game->clock.NowNs());
      } else {
        game->clock.AdvanceMs(timer.Interval());
      }
      timer.RunDue(game->clock.NowNs());
    }
  } else {
    throw std::runtime_error("no such event: " + line);
  }
}

// FNV-1a over the pixels, each as its four bytes from the lowest.
std::string Digest(const Pixel* p, std::size_t count) {
  // Recorded files hold these digests, so a change to the start value, the multiplier or the byte
  // order makes every recorded picture differ.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < count; ++i)
    for (int byte = 0; byte < 4; ++byte) {
      // Shifting takes the bytes by value, so the digest does not depend on the machine's byte
      // order.
      hash ^= (p[i] >> (8 * byte)) & 0xFFu;
      hash *= 0x100000001b3u;
    }
  char text[17];
  // Padded to 16 digits, which with the closing zero fills the 17 characters.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string Digest(const Framebuffer& picture) {
  return Digest(picture.Data(), static_cast<std::size_t>(Framebuffer::kWidth) * Framebuffer::kHeight);
}

}  // namespace

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string PictureName() {
  // The same texts come out a pixel different from another font file, FreeType or SDL_ttf, so a picture's
  // digest holds only for the text rendering it was recorded with: each has its own, named after a digest of
  // the game's kinds of text as this renderer draws them at the game's three sizes.
  static const std::string name = [] {
    // Done once per process, as the name is held in a static; later calls cost no rendering.
    TextRenderer& text = TextRenderer::Shared();
    std::string all;
    for (const int height : {13, 24, 31}) {
      const TextCell& cell =
          text.Render(height, "The ship was lost. Press Space to begin... <S>ound Off 0123456789 (12.00)",
                      0xFFFFFF00u, 0xFF000000u);
      // The size goes in beside the digest, because the digest sees a flat run of pixels and not
      // how they are split into rows.
      all += std::to_string(cell.width) + "x" + std::to_string(cell.height) + ":" +
             Digest(cell.pixels.data(), cell.pixels.size()) + " ";
    }
    // Widens each character to one pixel so that the pixel digest can be used on text. The first 8
    // of its 16 digits go into the name.
    const std::vector<Pixel> bytes(all.begin(), all.end());
    return std::string(kPictureName) + "." + Digest(bytes.data(), bytes.size()).substr(0, 8);
  }();
  return name;
}

bool IsPictureName(const std::string& name) {
  // True for a picture of any text rendering, not only the present one: just the part up to the
  // dot is compared.
  return name.rfind(std::string(kPictureName) + ".", 0) == 0;
}

namespace {

std::string Real(double value) {
  char text[32];
  // 17 significant digits are enough for a double to be read back as the same value, so equal
  // texts mean equal numbers.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The sound system's log with the start folder and the system's separator after it left out of the paths, so
// that it reads the same anywhere.
std::string Sounds(const SoundLog& log, const std::string& startDir) {
  std::string text;
  for (std::string call : log.calls) {
    const std::size_t at =
        call.find(startDir + static_cast<char>(std::filesystem::path::preferred_separator));
    // Takes out the folder and one separator: with start folder "/a/b", a call holding
    // "/a/b/c.wav" keeps "c.wav".
    if (!startDir.empty() && at != std::string::npos) call.erase(at, startDir.size() + 1);
    text += (text.empty() ? "" : ", ") + call;
  }
  return text.empty() ? "none" : text;
}

Observed Values(Game& game) {
  const GameState& s = game.state();
  // Through long long, flags and small integer types all print as numbers; true gives "1".
  auto whole = [](auto v) { return std::to_string(static_cast<long long>(v)); };
  std::string errors;
  for (const std::string& e : game.errors) errors += (errors.empty() ? "" : " | ") + e;
  // The names are the keys that expect lines are matched by, so renaming one makes existing
  // recordings report a difference.
  return {
      {"Outcome", whole(s.Outcome)},
      {"VertDir", whole(s.VertDir)},
      {"HorzDir", whole(s.HorzDir)},
      {"Level", whole(s.Level)},
      {"AwaitingStart", whole(s.AwaitingStart)},
      {"Score", whole(s.Score)},
      {"ShipX", whole(s.ShipX)},
      {"ShipY", whole(s.ShipY)},
      {"BlastTick", whole(s.BlastTick)},
      {"GroundY", whole(s.GroundY)},
      {"PadX", whole(s.PadX)},
      {"PadY", whole(s.PadY)},
      {"TickInterval", whole(s.TickInterval)},
      {"VertSpeed", Real(s.VertSpeed)},
      {"HorzSpeed", Real(s.HorzSpeed)},
      {"StepSum", Real(s.StepSum)},
      {"LandingSpeed", Real(s.LandingSpeed)},
      {"ScratchText", s.ScratchText},
      {"SoundState", s.SoundState},
      {"Timer1.Enabled", whole(game.form().Timer1.Enabled())},
      {"Timer1.Interval", whole(game.form().Timer1.Interval())},
      {"Sounds", Sounds(*game.sound, s.StartDir)},
      {"Errors", errors.empty() ? "none" : errors},
      {"EndRequests", whole(game.endRequests)},
      {PictureName(), Digest(game.picture())},
  };
}

}  // namespace

Recording ReadRecording(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot be read");
  Recording recording;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    const std::vector<std::string> w = Words(line);
    if (!w.empty() && w[0] == kExpect) {
      if (w.size() < 3) throw std::runtime_error(where + "expect NAME VALUE");
      // Takes the rest of the line and not the third word, since a value such as the list of
      // sounds has blanks inside.
      const std::size_t value = line.find_first_not_of(" \t", line.find(w[1]) + w[1].size());
      recording.expected.emplace_back(w[1], line.substr(value));
      continue;
    }
    // Expectations describe the end of the game, so once one is read no event may follow.
    if (!recording.expected.empty()) {
      if (IsComment(w)) continue;  // the comment above the expectations is written again with them
      throw std::runtime_error(where + "an event after the expectations");
    }
    try {
      // A null game means check only. A bad line is reported here, before any window is made.
      Event(line, nullptr);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(where + e.what());
    }
    recording.lines.push_back(line);
  }
  while (!recording.lines.empty() && IsComment(Words(recording.lines.back()))) recording.lines.pop_back();
  return recording;
}

std::optional<std::uint64_t> SeedOf(const Recording& recording) {
  for (const std::string& line : recording.lines) {
    const std::vector<std::string> w = Words(line);
    if (IsComment(w)) continue;
    if (w[0] == "seed") return Seed(w, line);
    // Only draws may stand before the seed. The search stops at the first other event; Play
    // refuses a seed that comes after it.
    if (w[0] != "draws") break;
  }
  return std::nullopt;
}

Ending Play(const Recording& recording, const LinePlayed& played) {
  // the draws and the seed before the first other event are the ones start-up takes
  std::deque<double> startDraws;
  // Index of the first line to be played. For "draws 0.5 0.5", "paint", "key Space" it ends as 1,
  // with both draws in startDraws.
  std::size_t first = 0;
  for (; first < recording.lines.size(); ++first) {
    const std::vector<std::string> w = Words(recording.lines[first]);
    if (IsComment(w)) continue;
    if (w[0] == "seed") continue;
    if (w[0] != "draws") break;
    for (std::size_t i = 1; i < w.size(); ++i) startDraws.push_back(Draw(w[i], recording.lines[first]));
  }
  std::unique_ptr<RandomSource> seeded;
  // Left null when there is no seed, and the game is then given the scripted draws alone.
  if (const auto seed = SeedOf(recording)) seeded = std::make_unique<ClockSeededRandom>(*seed);
  // Checked before the game is made. Event only checks a seed's form and would otherwise pass over
  // a late one in silence.
  for (std::size_t i = first; i < recording.lines.size(); ++i)
    if (const auto w = Words(recording.lines[i]); !w.empty() && w[0] == "seed")
      throw std::runtime_error("seed comes before every other event: " + recording.lines[i]);
  Game game(ORVEX_ASSETS_DIR, std::move(startDraws), nullptr, std::move(seeded));
  if (!game.createErrors.empty()) throw std::runtime_error("the game did not start: " + game.createErrors[0]);
  for (std::size_t i = 0; i < recording.lines.size(); ++i) {
    // Earlier lines are not played again: start-up has been given their draws, and a second pass
    // would queue them twice.
    if (i >= first) Event(recording.lines[i], &game);
    // Called after the line has taken effect, and for comments and start-up lines too, so the
    // caller sees the lines in file order.
    if (played) played(recording.lines[i], game);
  }
  return {Values(game), game.picture()};
}

std::string RecordedText(const Recording& recording, const Observed& observed) {
  std::string text;
  for (const std::string& line : recording.lines) text += line + "\n";
  // ReadRecording drops this comment and the blank line before it, so recording a file again does
  // not pile them up.
  text += "\n# How the game ends; written by orvex_replay --record.\n";
  for (const auto& [name, value] : observed) text += std::string(kExpect) + " " + name + " " + value + "\n";
  // the pictures recorded with other text renderings stay as they are
  for (const auto& [name, value] : recording.expected)
    if (IsPictureName(name) && name != PictureName())
      text += std::string(kExpect) + " " + name + " " + value + "\n";
  return text;
}

std::vector<std::string> Differences(const Observed& expected, const Observed& observed) {
  std::vector<std::string> lines;
  // A map, so the order of the expect lines in a file does not matter.
  std::map<std::string, std::string> before(expected.begin(), expected.end());
  for (const auto& [name, value] : observed) {
    const auto it = before.find(name);
    // Also met by a picture digest not yet recorded for this text rendering, so it is listed as
    // new.
    if (it == before.end()) {
      lines.push_back(name + ": (none) -> " + value);
      continue;
    }
    if (it->second != value) lines.push_back(name + ": " + it->second + " -> " + value);
    // What is left after the loop was expected but not observed.
    before.erase(it);
  }
  for (const auto& [name, value] : before)
    if (!IsPictureName(name)) lines.push_back(name + ": " + value + " -> (none)");  // other renderings stay
  return lines;
}

bool WritePicture(const std::string& path, const Framebuffer& picture) {
  // Binary mode, so that a pixel byte equal to a line end is not translated on systems that do so.
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << Framebuffer::kWidth << " " << Framebuffer::kHeight << "\n255\n";
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      const Pixel p = picture.At(x, y);
      // Red, green and blue from the higher to the lower byte; the top byte of the pixel is
      // dropped, as this format has three bytes a pixel.
      const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                           static_cast<char>(p & 0xFF)};
      out.write(rgb, 3);
    }
  // A stream that failed stays failed, so a file that could not be opened gives false here as
  // well.
  return static_cast<bool>(out);
}
