// The best landings: the ten softest touchdowns of each thrust level among the kept games.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "records/GameFolder.h"

inline constexpr std::size_t kBestPerLevel = 10;

// Level 1's softest first, then level 2's; equal speeds in the order they were played.
std::vector<GameFolder::Entry> BestLandings(const std::vector<GameFolder::Entry>& games);
// The names of the games in the table.
std::set<std::string> BestNames(const std::vector<GameFolder::Entry>& games);
