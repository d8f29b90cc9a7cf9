// Recorded games: a script of keys, clicks and ticks played on the real game window, and what it ends in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/Framebuffer.h"

// One game as its file holds it. The script, a line per event:
//   draws R...        random draws for the pad (those before the first other event are for start-up)
//   paint             a repaint, as when the window is shown or uncovered
//   key NAME [N]      a key, N times: Space Up Left Right PageUp PageDown S 1 2 Esc
//   click X Y [BUTTON]  a mouse press at (X, Y) with left (the default), right or middle
//   tick [N]          the timer's next N ticks, as the message loop delivers them (none while it is stopped)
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
// Plays the script on a fresh game window started in the game's assets; throws on an unknown event.
Ending Play(const Recording& recording);
// The recording's script followed by the observed end, as the file is written.
std::string RecordedText(const Recording& recording, const Observed& observed);
// A line "NAME: OLD -> NEW" for every value that differs, appears or is gone (the pictures of other text
// renderings aside); empty when all agree.
std::vector<std::string> Differences(const Observed& expected, const Observed& observed);
// Writes the picture as a binary PPM file, to look at when its digest changed; false when it cannot.
bool WritePicture(const std::string& path, const Framebuffer& picture);
