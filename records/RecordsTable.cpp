// Lays out the best landings table for the terminal and for the panel over the field.
#include "records/RecordsTable.h"

#include <algorithm>
#include <cstdio>

#include "records/BestLandings.h"

namespace {

// Builds the table as rows of cells first and lays them out as text second, so that other callers
// can use the cells without the padding. Each level filters the same list of best landings and
// numbers its own places.
std::string Speed(double touchdown) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", touchdown);
  return text;
}

// 2027-01-02T15:30:10Z as 2027-01-02 15:30 UTC.
std::string Date(const std::string& iso) {
  // The minutes end at character 16, so a shorter text, or one without the T at index 10, is given
  // back as it is.
  if (iso.size() < 16 || iso[10] != 'T') return iso;
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
}

}  // namespace

TableRows BestLandingsRows(const std::vector<GameFolder::Entry>& games) {
  TableRows rows = {{"The best landings"}};
  const std::vector<GameFolder::Entry> best = BestLandings(games);
  for (const int level : {1, 2}) {
    rows.push_back({});
    rows.push_back({"Level " + std::to_string(level), "speed", "rank", "game speed", "date"});
    int place = 0;
    for (const GameFolder::Entry& e : best) {
      if (e.game.level != level) continue;
      rows.push_back({std::to_string(++place) + ".", Speed(e.game.touchdown), RankOf(e.game.touchdown),
                      std::to_string(e.game.gameSpeed) + " ms", Date(e.game.date)});
    }
    if (place == 0) rows.push_back({"", "none yet"});
  }
  return rows;
}

std::string TableText(const TableRows& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // The one-cell title must not widen the first column.
    if (row.size() < 2) continue;
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Two spaces part the columns: under "Level 1" (7), "1." gets 7 - 2 + 2 = 7 spaces. The last
      // cell gets none.
      if (i + 1 < row.size() && i < widths.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    text += line + "\n";
  }
  return text;
}
