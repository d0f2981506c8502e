/*
 * Builds the strings of the table cells from player rows and averages. Names are converted from
 * UTF-8, marked and then shortened by cut, while numbers go through printed. The helpers keep no
 * state, so each cell depends on its arguments and, for translated texts, on the current language.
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

std::wstring cut(std::wstring text, std::size_t limit) {
    // The limit leaves out the three dots, so a shortened text can be limit + 3 units long: with
    // limit 7, a 12-unit name becomes 7 units plus "...", 10 in all.
    if (text.size() > limit) {
        // half a surrogate pair would draw as a box: cut before the pair
        text.resize(limit > 0 && is_high_surrogate(text[limit - 1]) ? limit - 1 : limit);
        text += L"...";
    }
    return text;
}

template <typename... Args>
std::wstring printed(const wchar_t* format, Args... args) {
    wchar_t buffer[64];
    const int written = std::swprintf(buffer, std::size(buffer), format, args...);
    // swprintf returns a negative value when the text and its terminator do not fit the buffer;
    // the cell is then empty.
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
    // The prefix goes in before the cut, so its two units count towards the limit: at a limit of
    // 3, a longer nickname of the author keeps one unit of its own.
    std::wstring text = row.is_author ? std::wstring(author_prefix) : std::wstring();
    text += from_utf8(row.nickname);
    const int limit = std::clamp(nick_length, min_nick_chars, max_nick_chars);
    return cut(std::move(text), static_cast<std::size_t>(limit));
}

std::wstring tank_cell(const PlayerRow& row, bool tank_only) {
    std::wstring text = tank_only && row.is_author ? std::wstring(author_prefix) : std::wstring();
    text += tank_text(row);
    return cut(std::move(text), has_gun_marks(row) ? 7 : 10);
}

std::wstring battles_cell(const PlayerRow& row) {
    // A missing count reads "0" here and a missing win rate "0.00%" below, unlike the other
    // columns, which show the not_available text.
    return printed(L"%u", static_cast<unsigned>(row.battles.value_or(0)));
}

std::wstring win_rate_cell(const PlayerRow& row) {
    return printed(L"%.2f%%", static_cast<double>(row.win_rate.value_or(0.0F)));
}

std::wstring avg_damage_cell(const PlayerRow& row) {
    return row.avg_damage ? printed(L"%.0f", static_cast<double>(*row.avg_damage)) : tr(key::not_available);
}

std::wstring tank_battles_cell(const PlayerRow& row) {
    return row.tank_battles ? printed(L"%u", static_cast<unsigned>(*row.tank_battles))
                            : tr(key::not_available);
}

std::wstring tank_win_rate_cell(const PlayerRow& row) {
    return row.tank_win_rate ? printed(L"%.2f%%", static_cast<double>(*row.tank_win_rate))
                             : tr(key::not_available);
}

AveragesCells averages_cells(const Averages& averages) {
    const auto or_missing = [](const std::optional<double>& mean, const wchar_t* format) {
        return mean ? printed(format, *mean) : tr(key::not_available);
    };
    // The values fill AveragesCells by position, so their order must follow the fields of that
    // struct. Counts use "%.0f" because a mean is a double.
    return {or_missing(averages.battles, L"%.0f"), or_missing(averages.win_rate, L"%.2f%%"),
            or_missing(averages.avg_damage, L"%.0f"), or_missing(averages.tank_battles, L"%.0f"),
            or_missing(averages.tank_win_rate, L"%.2f%%")};
}

std::wstring left_out_cell(std::size_t count) {
    std::wstring text = tr(key::rows_left_out);
    constexpr std::wstring_view placeholder = L"{n}";
    // A translation without the placeholder is returned as it is; otherwise its first "{n}" is
    // replaced.
    if (const std::size_t at = text.find(placeholder); at != std::wstring::npos) {
        text.replace(at, placeholder.size(), std::to_wstring(count));
    }
    return text;
}

} // namespace kestrova::overlay
