// Recorded games: a script of keys, clicks and ticks played on the real game window, and what it ends in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/Framebuffer.h"

struct Game;

// One game as its file holds it. The script, a line per event:
//   draws R...        random draws for the pad (those before the first other event are for start-up)
//   seed N            the pads drawn as the program draws them with ORVEX_RANDOM_SEED=N (before any other
//                     event; the draws of any draws lines come first)
//   paint             a repaint, as when the window is shown or uncovered
//   key NAME [N]      a key, N times: Space Up Left Right PageUp PageDown S 1 2 Esc
//   click X Y [BUTTON]  a mouse press at (X, Y) with left (the default), right or middle
//   click REGION [BUTTON]  the same in the middle of a region of the screen map (click sound_box_inside)
//   tick [N]          the timer's next N ticks, as the message loop delivers them (none while it is stopped)
//   screen CHECK      a check of the picture as it is then (ScreenChecks.h: "screen yellow:result_line");
//                     a check that does not hold stops the game with an error naming the line
// then the expected end, a line per value: "expect NAME VALUE". '#' starts a comment line.
struct Recording {
  std::vector<std::string> lines;  // the file's lines up to its first expectation, comments included
  std::vector<std::pair<std::string, std::string>> expected;
};

// What a game ended in, each value by name: the state's values, the timer, the sounds asked for, the
// errors reported and the digest of the final picture.
using Observed = std::vector<std::pair<std::string, std::string>>;

struct Ending {
  Observed values;
  Framebuffer picture;
};

// The picture's digest is kept under a name of its text rendering ("Picture." and eight hex digits), as the
// same texts differ by a pixel from one font file, FreeType or SDL_ttf to another; a recording holds one per
// rendering it was recorded with, and a game is checked against the one of this machine's rendering.
inline constexpr const char* kPictureName = "Picture";
std::string PictureName();
bool IsPictureName(const std::string& name);

// Reads a recording; throws std::runtime_error naming the line when a line makes no sense.
Recording ReadRecording(const std::string& path);
// Called after each line of the script has been played, with the line and the game as it is then.
using LinePlayed = std::function<void(const std::string& line, Game& game)>;

// Plays the script on a fresh game window started in the game's assets; throws on an unknown event or a
// screen check that does not hold. `played` (when given) sees every line as it is played.
Ending Play(const Recording& recording, const LinePlayed& played = {});
// Where a "click" line's words press, and with which button (left, right, middle); throws naming the line.
struct ClickAt {
  int x = 0;
  int y = 0;
  std::string button = "left";
};
ClickAt ClickOf(const std::vector<std::string>& words, const std::string& line);
// The words of a script line; none for a blank line.
std::vector<std::string> Words(const std::string& line);
// The seed of a "seed N" line among the script's start-up lines, if it has one.
std::optional<std::uint64_t> SeedOf(const Recording& recording);
// The recording's script followed by the observed end, as the file is written.
std::string RecordedText(const Recording& recording, const Observed& observed);
// A line "NAME: OLD -> NEW" for every value that differs, appears or is gone (the pictures of other text
// renderings aside); empty when all agree.
std::vector<std::string> Differences(const Observed& expected, const Observed& observed);
// Writes the picture as a binary PPM file, to look at when its digest changed; false when it cannot.
bool WritePicture(const std::string& path, const Framebuffer& picture);
