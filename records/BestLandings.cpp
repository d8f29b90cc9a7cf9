// Picks the best landings from the kept games.
#include "records/BestLandings.h"

#include <algorithm>

// Filters the games to the landed ones (outcome 2) of each level, sorts them by touchdown speed
// and joins the two lists, from which BestNames takes the names.
std::vector<GameFolder::Entry> BestLandings(const std::vector<GameFolder::Entry>& games) {
  std::vector<GameFolder::Entry> best;
  for (const int level : {1, 2}) {
    std::vector<GameFolder::Entry> landed;
    for (const GameFolder::Entry& e : games)
      if (e.game.outcome == 2 && e.game.level == level) landed.push_back(e);
    // The sort is stable, so of two equal touchdowns the one earlier in `games` stays ahead, also
    // where the cut falls.
    std::stable_sort(landed.begin(), landed.end(),
                     [](const GameFolder::Entry& a, const GameFolder::Entry& b) {
                       return a.game.touchdown < b.game.touchdown;
                     });
    if (landed.size() > kBestPerLevel) landed.resize(kBestPerLevel);
    best.insert(best.end(), landed.begin(), landed.end());
  }
  return best;
}

std::set<std::string> BestNames(const std::vector<GameFolder::Entry>& games) {
  std::set<std::string> names;
  for (const GameFolder::Entry& e : BestLandings(games)) names.insert(e.name);
  return names;
}
