#pragma once

// The text of every table cell, as the player reads it. Numbers follow the C formats the tables
// have always used ("%u", "%.2f%%", "%.0f"); missing values read "n/a" in the current language.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/player_row.h"
#include "overlay/table_model.h"

namespace kestrova::overlay {

// Put in front of the author's own nickname (or tank, when only tanks are shown).
inline constexpr std::wstring_view author_prefix = L"\u2605 ";

// The nickname, author-marked, cut to `nick_length` (clamped to 3..24) code units plus "...".
std::wstring nickname_cell(const PlayerRow& row, int nick_length);
// The nickname cell (or the tank cell, when it stands alone) with " ·N" after it for a player met in
// N earlier battles of the history.
std::wstring with_met_before(std::wstring cell, const PlayerRow& row);
// A cell's text without its " ·N", and the mark itself (empty when it has none).
struct MarkedText {
    std::wstring_view text;
    std::wstring_view mark;
};
MarkedText split_met_before(std::wstring_view cell);

// The tank short name or "n/a", author-marked in the tank-only case, cut to 7 code units plus
// "..." when gun marks need room beside it, else to 10.
std::wstring tank_cell(const PlayerRow& row, bool tank_only);

// What the text columns' cells depend on besides the row.
struct CellOptions {
    int nick_length = max_nick_chars;
    bool tank_only = false;
    // the mark of earlier battles with the player, beside the nickname (or the tank standing alone)
    bool met_before = true;
};

// The cell of any column: the nickname and tank cells above, a figure in its column's format, or
// what its column shows for a row without it (0, or "n/a").
std::wstring cell_text(Column column, const PlayerRow& row, const CellOptions& options = {});

// The averages row's cell of a column: its mean in the column's format, or "n/a"; empty for a
// column without a mean.
std::wstring mean_text(Column column, const std::optional<double>& mean);
PerColumn<std::wstring> averages_cells(const Averages& averages);

// The text as drawn in `width` pixels (`measure` gives a text's width): whole when it fits, else
// cut once, the longest start that fits followed by "..." (a cut to a number of characters is
// undone first, so the dots are never doubled).
std::wstring fitted_text(std::wstring_view text, int width,
                         const std::function<int(std::wstring_view)>& measure);

// The session row as drawn in `width` pixels: one line when it fits, else broken after its commas
// into as few lines as fit, each fitted to the width.
std::vector<std::wstring> session_row_lines(std::wstring_view text, int width,
                                            const std::function<int(std::wstring_view)>& measure);

// The last row of a table too tall for the screen: how many players are not shown.
std::wstring left_out_cell(std::size_t count);

} // namespace kestrova::overlay
