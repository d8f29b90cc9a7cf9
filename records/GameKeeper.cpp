// The events written in the recorded games' script language, and each finished game filed in the folder.
#include "records/GameKeeper.h"

#include <cstdio>
#include <map>

#include "records/BestLandings.h"
#include "ui/Qorpas.h"

namespace {

// Turns the window's events into script lines and files a game when its verdict appears. Draws and
// ticks are gathered until Event writes them out ahead of the next event's line; Ticked also has
// SeeState compare the form with awaiting_ to find the verdict. KeepGame then writes the script,
// rereads the folder and prunes it. A game whose timer still runs is kept a second time under the
// same name, once the timer stops, another event comes or the loop ends.
const char* KeyName(std::uint16_t key) {
  static const std::map<std::uint16_t, const char*> names = {
      {VK_SPACE, "Space"},   {VK_UP, "Up"}, {VK_LEFT, "Left"}, {VK_RIGHT, "Right"}, {VK_PRIOR, "PageUp"},
      {VK_NEXT, "PageDown"}, {'S', "S"},    {'1', "1"},        {'2', "2"},          {VK_ESCAPE, "Esc"}};
  const auto it = names.find(key);
  return it == names.end() ? nullptr : it->second;
}

std::string Real(double value) {
  char text[32];
  // Seventeen significant digits bring back exactly the same double when read: 0.1 is written as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Makes the date fit for a file name: 2027-01-02T15:30:00Z becomes 20270102T153000Z, which still
// sorts by time.
std::string Compact(const std::string& date) {
  std::string out;
  for (const char c : date)
    if (c != '-' && c != ':') out += c;
  return out;
}

}  // namespace

GameKeeper::GameKeeper(std::function<const TForm1*()> form, GameFolder& folder, std::string gameVersion,
                       std::function<std::string()> now)
    : form_(std::move(form)), folder_(folder), version_(std::move(gameVersion)), now_(std::move(now)) {}

void GameKeeper::Drawn(double r) {
  draws_.push_back(r);
}

void GameKeeper::FlushTicks() {
  if (ticks_ == 0) return;
  // a count has at most six digits in the script language
  for (long left = ticks_; left > 0; left -= 100000)
    lines_.push_back(left == 1 ? "tick" : "tick " + std::to_string(left > 100000 ? 100000 : left));
  ticks_ = 0;
}

void GameKeeper::Event(const std::string& line) {
  if (finishing_) {
    // a key or a click came before the crash animation ended: the game ends where it was
    finishing_ = false;
    KeepGame();
  }
  FlushTicks();
  if (!draws_.empty()) {
    std::string d = "draws";
    for (const double r : draws_) d += " " + Real(r);
    lines_.push_back(d);
    draws_.clear();
  }
  if (!line.empty()) lines_.push_back(line);
  if (const TForm1* form = form_()) {
    // The form has just left its waiting state, so the line added last started the game; with 12
    // lines its index is 11.
    if (awaiting_ && !form->State.AwaitingStart && !lines_.empty()) gameStart_ = lines_.size() - 1;
    awaiting_ = form->State.AwaitingStart;
  }
}

void GameKeeper::KeyHandled(std::uint16_t key) {
  const char* name = KeyName(key);
  // A key without a name adds no line of its own, but Event still writes the ticks and draws
  // before it.
  Event(name ? std::string("key ") + name : std::string());
}

void GameKeeper::ClickHandled(TMouseButton button, int x, int y) {
  const char* which = button == TMouseButton::mbRight    ? "right"
                      : button == TMouseButton::mbMiddle ? "middle"
                                                         : "left";
  Event("click " + std::to_string(x) + " " + std::to_string(y) + " " + which);
}

void GameKeeper::Repainted() {
  Event("paint");
}

void GameKeeper::Ticked() {
  ++ticks_;
  SeeState();
}

void GameKeeper::SeeState() {
  const TForm1* form = form_();
  if (!form) return;
  const GameState& s = form->State;
  // The verdict is the step from playing to waiting with an outcome set. awaiting_ is updated at
  // the end, so it is taken once.
  if (!awaiting_ && s.AwaitingStart && s.Outcome != 0) {
    // the verdict: the game is finished and kept at once
    current_ = KeptGame{};
    current_.gameVersion = version_;
    current_.date = now_();
    current_.outcome = s.Outcome;
    current_.touchdown = s.LandingSpeed;
    current_.level = s.Level;
    current_.gameSpeed = s.TickInterval;
    // lines_ is not cleared between games, so `from` marks where this one starts in the script.
    current_.from = static_cast<int>(gameStart_);
    currentName_ = folder_.NewName(Compact(current_.date));
    KeepGame();
    finishing_ = form->Timer1.Enabled();
  } else if (finishing_ && !form->Timer1.Enabled()) {
    finishing_ = false;
    KeepGame();
  }
  awaiting_ = s.AwaitingStart;
}

void GameKeeper::KeepGame() {
  current_.script = Script();
  // When the write fails, nothing is pruned and lastKept_ stays.
  if (!folder_.Keep(currentName_, KeptGameText(current_))) return;
  lastKept_ = currentName_;
  const std::vector<GameFolder::Entry> games = folder_.ReadAll();
  folder_.Prune(games, kLastGamesKept, BestNames(games));
  Kept();
}

bool GameKeeper::KeyBeyondGame(std::uint16_t key) {
  // With the panel open any key, F2 too, only closes it; true tells the caller the key is used up.
  if (panel_) {
    panel_.reset();
    return true;
  }
  if (key != kBestLandingsKey) return false;
  panel_ = BestLandingsRows(folder_.ReadAll());
  panel_->push_back({});
  panel_->push_back({"Any key goes back to the game."});
  return true;
}

void GameKeeper::LoopEnded() {
  if (finishing_) {
    finishing_ = false;
    KeepGame();
  }
}

std::vector<std::string> GameKeeper::Script() const {
  // Works on a copy and leaves ticks_ running: 40 ticks at the verdict give "tick 40", and 25 more
  // make the second keeping say "tick 65".
  std::vector<std::string> lines = lines_;
  for (long left = ticks_; left > 0; left -= 100000)
    lines.push_back(left == 1 ? "tick" : "tick " + std::to_string(left > 100000 ? 100000 : left));
  return lines;
}
