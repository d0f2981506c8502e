#pragma once

// What each table shows, computed afresh on every paint from a copy of the rows: the split into
// allies and enemies, the order, the automatic nickname/tank columns, platoon numbers and the
// averages row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "overlay/columns.h"
#include "overlay/player_row.h"
#include "settings/setting_rules.h"

namespace kestrova::overlay {

struct Teams {
    PlayerRows allies;
    PlayerRows enemies;
};

// The allies' team number: the author's team, 2 when no author with team 1 or 2 exists.
std::int32_t allies_team(const PlayerRows& rows);

// Allies are allies_team's rows; rows of any other team than 1 or 2 are in neither list. File order
// is kept.
Teams split_teams(const PlayerRows& rows);

// 1 like in the game (any value outside 2..4 too), 2 by win rate, 3 by average damage, 4 by battles.
void sort_rows(PlayerRows& rows, SortMode sort_mode);

struct ShownColumns {
    ColumnSet columns{};
    // the nickname column is hidden and the tank column shown: the tank cell then carries the
    // author mark and the publisher/highlight colours
    bool tank_only = false;
};

// With smart display the tank column is always shown and the nickname column only when two rows
// drive the same tank, so that they can be told apart.
ShownColumns choose_columns(const PlayerRows& rows, const ColumnSet& flags, bool smart_display);

// 1, 2, 3, 1, ... per platoon in display order, for rows that have a platoon id and mates;
// nothing for the others. One entry per row.
std::vector<std::optional<int>> number_platoons(const PlayerRows& rows);

// The mean of each column that has an average; nothing for the others.
using Averages = PerColumn<std::optional<double>>;

// Each mean over the rows that have the value; nothing when none has it.
Averages compute_averages(const PlayerRows& rows);

} // namespace kestrova::overlay
