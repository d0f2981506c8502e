#pragma once

// What each table shows, computed afresh on every paint from a copy of the rows: the split into
// allies and enemies, the order, the automatic nickname/tank columns, platoon numbers and the
// averages row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "overlay/player_row.h"
#include "settings/setting_rules.h"

namespace kestrova::overlay {

// The allies' order, left to right; the enemies' table mirrors it.
enum class Column : std::size_t {
    nickname,
    tank,
    battles,
    win_rate,
    average_damage,
    tank_battles,
    tank_win_rate
};
inline constexpr std::size_t column_count = 7;

// Whether a table shows a column: each column has its flag in ColumnSet, except that the two
// columns of the player's tank share the tank statistics flag.
constexpr std::size_t flag_of(Column column) noexcept {
    const auto index = static_cast<std::size_t>(column);
    return index < column_flag_count ? index : column_flag_count - 1;
}
static_assert(flag_of(Column::tank_battles) == 5 && flag_of(Column::tank_win_rate) == 5);

inline bool shows(const ColumnSet& set, Column column) noexcept {
    return set[flag_of(column)];
}

struct Teams {
    PlayerRows allies;
    PlayerRows enemies;
};

// Allies are the author's team (team 2 when no author with team 1 or 2 exists); rows of any other
// team than 1 or 2 are in neither list. File order is kept.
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

struct Averages {
    std::optional<double> battles;
    std::optional<double> win_rate;
    std::optional<double> avg_damage;
    std::optional<double> tank_battles;
    std::optional<double> tank_win_rate;
};

// Each mean over the rows that have the value; nothing when none has it.
Averages compute_averages(const PlayerRows& rows);

} // namespace kestrova::overlay
