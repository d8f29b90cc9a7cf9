// A kept game's file: the recorded game's script with what it was (version, date, verdict), sealed by its end
// line.
#pragma once

#include <string>
#include <vector>

// The version of the kept games' file layout; a file of another is refused.
inline constexpr int kKeptGameFormat = 1;

struct KeptGame {
  int format = kKeptGameFormat;
  std::string gameVersion;  // the game's version that played it
  std::string date;         // UTC, 2027-01-02T15:30:00Z
  int outcome = 0;          // 1 the ship was lost, 2 it landed
  double touchdown = 0;     // the touchdown speed
  int level = 0;            // the thrust level, 1 or 2
  int gameSpeed = 0;        // milliseconds a tick
  int from = 0;             // the script's line (from 0) where this game begins: the key that started it
  std::vector<std::string> script;  // the recorded game's lines (tests/replay's format)
};

// The rank the verdict gives a touchdown speed ("novice"), or "lost".
std::string RankOf(double touchdown);

// The whole file: the header lines, the script, and an end line with the length and digest of all before it.
std::string KeptGameText(const KeptGame& game);

// A file read back: whole, or why not (cut short, changed, not a kept game, another format).
struct KeptGameRead {
  bool whole = false;
  std::string why;
  KeptGame game;
};
KeptGameRead ReadKeptGame(const std::string& text);
