// Keeps every finished game: writes the main window's events as a recorded game and files it at the verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/LoopWatcher.h"
#include "records/GameFolder.h"
#include "records/RecordsTable.h"

class TForm1;

inline constexpr std::size_t kLastGamesKept = 100;
// F2's virtual-key code, the key beyond the game's own that shows the best landings over the field.
inline constexpr std::uint16_t kBestLandingsKey = 113;

class GameKeeper : public LoopWatcher {
 public:
  // `form` gives the game window once it is built; `now` the UTC time as 2027-01-02T15:30:00Z.
  GameKeeper(std::function<const TForm1*()> form, GameFolder& folder, std::string gameVersion,
             std::function<std::string()> now);

  void Drawn(double r) override;
  void KeyHandled(std::uint16_t key) override;
  void ClickHandled(TMouseButton button, int x, int y) override;
  void Repainted() override;
  void Ticked() override;
  void LoopEnded() override;
  // F2 shows the best landings over the field; the next key takes them away, and does nothing else.
  bool KeyBeyondGame(std::uint16_t key) override;
  const TableRows* Panel() override { return panel_ ? &*panel_ : nullptr; }

  // The script recorded so far, the ticks since the last event included.
  std::vector<std::string> Script() const;
  // The name of the last game kept, empty before one is.
  const std::string& LastKept() const { return lastKept_; }

 protected:
  // After each game kept (and the folder pruned): where the best landings shown must be made anew (a page).
  virtual void Kept() {}

 private:
  void Event(const std::string& line);
  void FlushTicks();
  void KeepGame();
  void SeeState();

  std::function<const TForm1*()> form_;
  GameFolder& folder_;
  std::string version_;
  std::function<std::string()> now_;
  std::vector<std::string> lines_;
  std::vector<double> draws_;
  long ticks_ = 0;
  bool awaiting_ = true;
  std::size_t gameStart_ = 0;  // the line of the key that started the game being played
  // a verdict reached while its timer still runs (the crash animation): the game is kept again when it stops
  bool finishing_ = false;
  KeptGame current_;
  std::string currentName_;
  std::string lastKept_;
  std::optional<TableRows> panel_;
};
