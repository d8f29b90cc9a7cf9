// The best landings as rows of cells: printed by rudo --records, shown over the field with F2.
#pragma once

#include <string>
#include <vector>

#include "records/GameFolder.h"

using TableRows = std::vector<std::vector<std::string>>;

// A title row, then for each thrust level a row of column names and the level's best landings, softest first:
// place, touchdown speed, rank, game speed, date (or "none yet").
TableRows BestLandingsRows(const std::vector<GameFolder::Entry>& games);
// The rows as plain text, each cell padded to its column's widest.
std::string TableText(const TableRows& rows);
