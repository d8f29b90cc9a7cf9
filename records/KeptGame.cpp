// Writes and reads a kept game's file; any cut or change of a byte makes it damaged.
#include "records/KeptGame.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Turns a KeptGame into text and back. KeptGameText writes the opening line, eight header lines in
// a fixed order and the script, then seals them with an end line that holds their byte count and
// digest. ReadKeptGame goes the other way: it proves the seal first, then takes the header lines
// in that same order and leaves the rest as the script. A new header line has to be added to both
// at the same place.
constexpr const char* kFirstLine = "# Orvex kept game; rudo --replay FILE plays it again";
constexpr const char* kEnd = "# end ";

std::string Digest(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  char out[17];
  // Sixteen digits with leading zeros and the closing null fill the 17 bytes; the fixed width lets
  // the reader compare digests as plain strings.
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

std::string Real(double value) {
  char text[32];
  // Seventeen significant digits bring a finite double back exactly when strtod reads it.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

bool WholeNumber(const std::string& word, int& value) {
  // Nine digits at most, so the largest, 999999999, fits an int and atoi cannot overflow; a sign
  // is refused too.
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::atoi(word.c_str());
  return true;
}

// The words of a text, between white space as the C library names it.
std::vector<std::string> Words(const std::string& text) {
  constexpr const char* kSpace = " \t\n\v\f\r";
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(kSpace); at != std::string::npos;
       at = text.find_first_not_of(kSpace, at)) {
    const std::size_t stop = text.find_first_of(kSpace, at);
    words.push_back(text.substr(at, stop - at));
    at = stop;
  }
  return words;
}

}  // namespace

std::string RankOf(double touchdown) {
  // The lost case goes first, then the bounds rise, so the first that holds decides: 1.8 fails
  // 1.75, passes 2.0 and is "expert", while exactly 3.0 is still "beginner".
  if (touchdown > 3.0) return "lost";
  if (touchdown <= 1.0) return "grand master";
  if (touchdown <= 1.75) return "master";
  if (touchdown <= 2.0) return "expert";
  if (touchdown <= 2.25) return "advanced";
  if (touchdown <= 2.5) return "novice";
  return "beginner";
}

// To be read back, the outcome must be 1 or 2, the other whole numbers must have no sign and at
// most nine digits, and no string may hold a line end, which would split it in two.
std::string KeptGameText(const KeptGame& game) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "# format " + std::to_string(game.format) + "\n";
  text += "# game-version " + game.gameVersion + "\n";
  text += "# date " + game.date + "\n";
  text += "# outcome " + std::to_string(game.outcome) + "\n";
  text += "# touchdown " + Real(game.touchdown) + "\n";
  text += "# level " + std::to_string(game.level) + "\n";
  text += "# game-speed " + std::to_string(game.gameSpeed) + "\n";
  text += "# game-from " + std::to_string(game.from) + "\n";
  for (const std::string& line : game.script) text += line + "\n";
  // The sum builds a new string, so size and digest are those of the text before the end line.
  return text + kEnd + std::to_string(text.size()) + " " + Digest(text) + "\n";
}

KeptGameRead ReadKeptGame(const std::string& text) {
  KeptGameRead read;
  auto damaged = [&](const std::string& why) {
    read.why = why;
    return read;
  };
  if (text.rfind(kFirstLine, 0) != 0) return damaged("it does not start as a kept game does");
  // Words would drop a lost last line end unnoticed, so it is checked here.
  if (text.empty() || text.back() != '\n') return damaged("it is cut short");
  // The last mark is the seal; an earlier one inside the script stays part of the body.
  const std::size_t endAt = text.rfind(kEnd, text.size() - 1);
  if (endAt == std::string::npos || (endAt > 0 && text[endAt - 1] != '\n')) return damaged("it is cut short");
  const std::string body = text.substr(0, endAt);
  const std::vector<std::string> end = Words(text.substr(endAt + 6));
  if (end.size() != 2 || end[0] != std::to_string(body.size()) || end[1] != Digest(body))
    return damaged("it is cut short or was changed");

  // The body's lines, each without its line end (the body ends with one, or is empty).
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t stop = body.find('\n', at);
    lines.push_back(body.substr(at, stop - at));
    at = stop == std::string::npos ? body.size() : stop + 1;
  }
  std::size_t next = 1;  // the first line, checked above
  const auto getline = [&](std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
  std::string line;
  KeptGame& game = read.game;
  const char* fields[] = {"format",    "game-version", "date",       "outcome",
                          "touchdown", "level",        "game-speed", "game-from"};
  for (const char* field : fields) {
    if (!getline(line) || line.rfind(std::string("# ") + field + " ", 0) != 0)
      return damaged(std::string("its ") + field + " line is missing");
    // Skips "# ", the name and one space: for "# level 2" that is 3 + 5 = 8 characters, leaving
    // "2".
    const std::string value = line.substr(3 + std::string(field).size());
    const std::string name = field;
    bool ok = true;
    if (name == "format") {
      ok = WholeNumber(value, game.format);
      // Format comes first, so a file of another layout is refused for that and not for a line it
      // lacks.
      if (ok && game.format != kKeptGameFormat)
        return damaged("it is kept in format " + value + ", and this game reads format " +
                       std::to_string(kKeptGameFormat) + " only");
    } else if (name == "game-version") {
      game.gameVersion = value;
    } else if (name == "date") {
      game.date = value;
    } else if (name == "outcome") {
      ok = WholeNumber(value, game.outcome) && (game.outcome == 1 || game.outcome == 2);
    } else if (name == "touchdown") {
      char* stop = nullptr;
      game.touchdown = std::strtod(value.c_str(), &stop);
      ok = !value.empty() && *stop == '\0';
    } else if (name == "level") {
      ok = WholeNumber(value, game.level);
    } else if (name == "game-speed") {
      ok = WholeNumber(value, game.gameSpeed);
    } else {
      ok = WholeNumber(value, game.from);
    }
    if (!ok) return damaged(std::string("its ") + field + " line makes no sense");
  }
  while (getline(line)) game.script.push_back(line);
  // With five script lines, from may be 0 to 4; 0 also passes when the script is empty.
  if (static_cast<std::size_t>(game.from) >= game.script.size() && game.from != 0)
    return damaged("its game-from line names no line of its script");
  read.whole = true;
  return read;
}
