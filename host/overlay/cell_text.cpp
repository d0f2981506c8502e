/*
 * Turns player rows and column means into the strings the tables draw, then fits strings to a
 * pixel width. Text is cut in two stages: nickname and tank cells first to a number of code units,
 * and fitted_text() later to the measured width, replacing the first cut's dots rather than adding
 * more. Row figures and means share figure_text(), so a percentage looks alike in both. The mark
 * for earlier battles is added after the first cut, and split_met_before() finds it again by the
 * same lead. Nothing here keeps state between calls.
 */
#include "overlay/cell_text.h"

#include <algorithm>
#include <cwchar>

#include "l10n/localization.h"
#include "log/utf8.h"
#include "settings/setting_rules.h"

namespace kestrova::overlay {
namespace {

bool is_high_surrogate(wchar_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr std::wstring_view ellipsis = L"...";

// The first `length` code units and "...": never half a surrogate pair (it would draw as a box),
// and no spaces before the dots.
std::wstring shortened(std::wstring_view text, std::size_t length) {
    // The caller keeps length within the text, or this index would run past its end.
    if (length > 0 && is_high_surrogate(text[length - 1])) {
        --length;
    }
    std::wstring start(text.substr(0, length));
    // When nothing but spaces is left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole start goes and only the dots remain.
    start.erase(start.find_last_not_of(L' ') + 1);
    return start + std::wstring(ellipsis);
}

// The limit does not count the dots, so a cut text can be up to three units longer than the limit.
std::wstring cut(std::wstring text, std::size_t limit) {
    return text.size() > limit ? shortened(text, limit) : text;
}

template <typename... Args>
std::wstring printed(const wchar_t* format, Args... args) {
    wchar_t buffer[64];
    // swprintf returns a negative number when the result and its terminator do not fit in the
    // buffer, and the cell is then empty. The arguments must match the format exactly, as nothing
    // converts them.
    const int written = std::swprintf(buffer, std::size(buffer), format, args...);
    return written < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(written));
}

std::wstring tank_text(const PlayerRow& row) {
    return row.tank_short ? from_utf8(*row.tank_short) : tr(key::not_available);
}

bool has_gun_marks(const PlayerRow& row) {
    return row.gun_marks.value_or(0) > 0;
}

} // namespace

std::wstring nickname_cell(const PlayerRow& row, int nick_length) {
    std::wstring text = row.is_author ? std::wstring(author_prefix) : std::wstring();
    text += from_utf8(row.nickname);
    const int limit = std::clamp(nick_length, min_nick_chars, max_nick_chars);
    // The author's star and its space count towards the limit: at 5, the author "Kestrel" becomes
    // the star, a space and "Kes...".
    return cut(std::move(text), static_cast<std::size_t>(limit));
}

constexpr std::wstring_view met_before_lead = L" \u00B7";

std::wstring with_met_before(std::wstring cell, const PlayerRow& row) {
    // after the cut, so that a long name never hides it
    if (row.met_before.value_or(0) > 0) {
        cell += std::wstring(met_before_lead) + std::to_wstring(*row.met_before);
    }
    return cell;
}

// Both parts are views into the caller's text, so that text must outlive them. "Name ·3" gives
// "Name" and " ·3".
MarkedText split_met_before(std::wstring_view cell) {
    const std::size_t lead = cell.rfind(met_before_lead);
    // A lead with nothing after it is no mark; the digit test below would accept the empty rest.
    if (lead == std::wstring_view::npos || lead + met_before_lead.size() == cell.size()) {
        return {cell, {}};
    }
    const std::wstring_view count = cell.substr(lead + met_before_lead.size());
    if (!std::ranges::all_of(count, [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return {cell, {}};
    }
    return {cell.substr(0, lead), cell.substr(lead)};
}

std::wstring tank_cell(const PlayerRow& row, bool tank_only) {
    std::wstring text = tank_only && row.is_author ? std::wstring(author_prefix) : std::wstring();
    text += tank_text(row);
    // A name of 9 units stays whole without gun marks, but with them it is cut to its first 7 and
    // the dots.
    return cut(std::move(text), has_gun_marks(row) ? 7 : 10);
}

namespace {

std::wstring figure_text(CellFormat format, double value) {
    switch (format) {
    case CellFormat::count:
        // The value must lie in the range of unsigned, because converting a double outside it is
        // undefined.
        return printed(L"%u", static_cast<unsigned>(value));
    case CellFormat::percent:
        return printed(L"%.2f%%", value);
    case CellFormat::whole:
    case CellFormat::nickname:
    case CellFormat::tank:
        break;
    }
    return printed(L"%.0f", value);
}

} // namespace

std::wstring cell_text(Column column, const PlayerRow& row, const CellOptions& options) {
    const ColumnSpec& spec = spec_of(column);
    switch (spec.text) {
    case CellFormat::nickname:
        return options.met_before ? with_met_before(nickname_cell(row, options.nick_length), row)
                                  : nickname_cell(row, options.nick_length);
    case CellFormat::tank:
        // Smart display hides the nickname column when no tank repeats: the mark comes with the tank
        return options.met_before && options.tank_only ? with_met_before(tank_cell(row, true), row)
                                                       : tank_cell(row, options.tank_only);
    case CellFormat::count:
    case CellFormat::percent:
    case CellFormat::whole:
        break;
    }
    // The text columns have returned above, so only columns with a figure get here.
    if (const std::optional<double> figure = spec.figure(row)) {
        return figure_text(spec.text, *figure);
    }
    // The zero goes through the column's own format, so a missing percentage reads "0.00%" and a
    // missing count "0".
    return spec.missing == WhenMissing::zero ? figure_text(spec.text, 0.0) : tr(key::not_available);
}

std::wstring mean_text(Column column, const std::optional<double>& mean) {
    const Average average = spec_of(column).average;
    // Tested before the mean itself, so that a column without averages stays blank instead of
    // reading "n/a".
    if (average == Average::none) {
        return {};
    }
    if (!mean) {
        return tr(key::not_available);
    }
    // The mean of a count is printed as a whole number too, which rounds: 1234.6 reads "1235",
    // where the count format would drop the fraction.
    return average == Average::percent ? figure_text(CellFormat::percent, *mean)
                                       : figure_text(CellFormat::whole, *mean);
}

PerColumn<std::wstring> averages_cells(const Averages& averages) {
    PerColumn<std::wstring> cells;
    for (const ColumnSpec& spec : column_specs) {
        cells[spec.column] = mean_text(spec.column, averages[spec.column]);
    }
    return cells;
}

std::wstring fitted_text(std::wstring_view text, int width,
                         const std::function<int(std::wstring_view)>& measure) {
    if (measure(text) <= width) {
        return std::wstring(text);
    }
    // undo the cut to a number of characters, so that the text has one "..."
    if (text.ends_with(ellipsis)) {
        text.remove_suffix(ellipsis.size());
    }
    // The search relies on longer starts never measuring narrower. fits is the longest start known
    // to fit and too_long the shortest known not to; for 10 units they begin at 0 and 11, so the
    // first try is 5. Starting one past the end lets the full length be tried as well.
    std::size_t fits = 0; // the longest start that fits with its dots, by bisection
    std::size_t too_long = text.size() + 1;
    while (too_long - fits > 1) {
        const std::size_t middle = fits + (too_long - fits) / 2;
        if (measure(shortened(text, middle)) <= width) {
            fits = middle;
        } else {
            too_long = middle;
        }
    }
    // A start of 0 was never measured, so in a very narrow width the dots come back alone even if
    // they are too wide.
    return shortened(text, fits);
}

std::vector<std::wstring> session_row_lines(std::wstring_view text, int width,
                                            const std::function<int(std::wstring_view)>& measure) {
    constexpr std::wstring_view comma = L", ";
    std::vector<std::wstring> lines;
    // Each round takes at least one unit off the text, which is what ends the loop. With one pixel
    // per unit and a width of 12, "aaaa, bbbb, cccc" gives "aaaa, bbbb," and "cccc".
    while (!text.empty()) {
        // the longest start that ends at a comma and fits; the first piece when none does
        std::size_t end = text.size();
        if (measure(text) > width) {
            std::size_t fits = std::wstring_view::npos;
            for (std::size_t at = text.find(comma); at != std::wstring_view::npos;
                 at = text.find(comma, at + 1)) {
                // The comma is measured with its piece because it stays at the end of the line;
                // the space after it does not.
                if (measure(text.substr(0, at + 1)) > width) {
                    break;
                }
                fits = at;
            }
            if (fits == std::wstring_view::npos) {
                fits = text.find(comma);
            }
            end = fits == std::wstring_view::npos ? text.size() : fits + 1;
        }
        // This shortens a piece only when it is too wide by itself, since the others were measured
        // above.
        lines.push_back(fitted_text(text.substr(0, end), width, measure));
        text.remove_prefix(end);
        // With only spaces left the search gives npos, and the minimum turns that into the whole
        // remainder, as removing more than the view holds is undefined.
        text.remove_prefix(std::min(text.find_first_not_of(L' '), text.size()));
    }
    return lines;
}

std::wstring left_out_cell(std::size_t count) {
    std::wstring text = tr(key::rows_left_out);
    constexpr std::wstring_view placeholder = L"{n}";
    // The translation decides where the number stands. Only the first placeholder is filled, and a
    // text without one is returned as it is.
    if (const std::size_t at = text.find(placeholder); at != std::wstring::npos) {
        text.replace(at, placeholder.size(), std::to_wstring(count));
    }
    return text;
}

} // namespace kestrova::overlay
