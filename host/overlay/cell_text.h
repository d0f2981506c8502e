#pragma once

// The text of every table cell, as the player reads it. Numbers follow the C formats the tables
// have always used ("%u", "%.2f%%", "%.0f"); missing values read "n/a" in the current language.

#include <string>

#include "overlay/player_row.h"
#include "overlay/table_model.h"

namespace kestrova::overlay {

// Put in front of the author's own nickname (or tank, when only tanks are shown).
inline constexpr std::wstring_view author_prefix = L"\u2605 ";

// The nickname, author-marked, cut to `nick_length` (clamped to 3..24) code units plus "...".
std::wstring nickname_cell(const PlayerRow& row, int nick_length);

// The tank short name or "n/a", author-marked in the tank-only case, cut to 7 code units plus
// "..." when gun marks need room beside it, else to 10.
std::wstring tank_cell(const PlayerRow& row, bool tank_only);

std::wstring battles_cell(const PlayerRow& row);
std::wstring win_rate_cell(const PlayerRow& row);
std::wstring avg_damage_cell(const PlayerRow& row);
// "n/a" until the tank statistics have arrived, and the win rate also for a tank never played.
std::wstring tank_battles_cell(const PlayerRow& row);
std::wstring tank_win_rate_cell(const PlayerRow& row);

struct AveragesCells {
    std::wstring battles;
    std::wstring win_rate;
    std::wstring avg_damage;
    std::wstring tank_battles;
    std::wstring tank_win_rate;
};
AveragesCells averages_cells(const Averages& averages);

// The last row of a table too tall for the screen: how many players are not shown.
std::wstring left_out_cell(std::size_t count);

} // namespace kestrova::overlay
