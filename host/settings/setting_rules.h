#pragma once

// The value rules of the stored settings, as functions over the stored text (nothing when the
// key is absent or not a string), so every reader applies them the same way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// A base-10 leading integer: leading whitespace and a sign accepted, trailing characters
// ignored; nothing without a leading integer or outside the 32-bit range.
std::optional<int> parse_setting_int(std::string_view text) noexcept;

// How the overlay orders each table; the numbers are the menu's and the stored text's.
enum class SortMode : std::int32_t { client = 1, win_rate = 2, average_damage = 3, battles = 4 };
inline constexpr int sort_mode_count = 4;

// The mode a number names; nothing outside 1..4.
constexpr std::optional<SortMode> sort_mode_numbered(long long number) noexcept {
    if (number < 1 || number > sort_mode_count) {
        return std::nullopt;
    }
    return static_cast<SortMode>(number);
}
constexpr int sort_mode_number(SortMode mode) noexcept {
    return static_cast<int>(mode);
}
inline constexpr int min_nick_chars = 3;
inline constexpr int max_nick_chars = 24;

// Unusable or outside 1..4 gives 1, at start-up, on the sort mode screen and at overlay start alike,
// so the mode the menu marks is the mode the overlay sorts by.
SortMode stored_sort_mode(const std::optional<std::string>& stored) noexcept;
// Overlay start: unusable gives 24, otherwise clamped to 3..24.
int overlay_nick_chars(const std::optional<std::string>& stored) noexcept;
// End of the replays setup: nothing when unusable, otherwise clamped to 3..24.
std::optional<int> usable_nick_chars(const std::optional<std::string>& stored) noexcept;

// In the order of the stored characters: tank statistics came last, after smart display.
enum class DisplayField : std::size_t {
    nickname,
    tank,
    battles,
    win_rate,
    average_damage,
    smart_display,
    tank_statistics
};
inline constexpr std::size_t display_field_count = 7;

struct DisplayFields {
    std::array<bool, display_field_count> shown{true, true, true, true, true, true, true};

    [[nodiscard]] constexpr bool operator[](DisplayField field) const noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    [[nodiscard]] constexpr bool& operator[](DisplayField field) noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    friend bool operator==(const DisplayFields&, const DisplayFields&) = default;
};

// The column flags: nickname, tank, battles, win rate, average damage, and the tank statistics (the
// two columns of the player's tank). The one form in which the settings, the menus, the overlay's
// tables and its messages hold them.
inline constexpr std::size_t column_flag_count = 6;
using ColumnSet = std::array<bool, column_flag_count>;
constexpr ColumnSet columns_of(const DisplayFields& fields) noexcept {
    return {fields.shown[0], fields.shown[1], fields.shown[2],
            fields.shown[3], fields.shown[4], fields[DisplayField::tank_statistics]};
}
// `fields` with the column flags of `columns`; smart display stays as it is.
constexpr DisplayFields with_columns(DisplayFields fields, const ColumnSet& columns) noexcept {
    for (std::size_t i = 0; i + 1 < column_flag_count; ++i) {
        fields.shown[i] = columns[i];
    }
    fields[DisplayField::tank_statistics] = columns[column_flag_count - 1];
    return fields;
}

// Flags 0..4 come from characters 0..4 when the text has more than 4 characters, flag 5 from
// character 5 when it has more than 5, flag 6 from character 6 when it has more than 6 ("1" shows,
// anything else hides); the others stay as in `unset` (all shown unless the caller says otherwise),
// so older, shorter texts leave the later flags on.
DisplayFields display_fields_from(const std::optional<std::string>& stored,
                                  DisplayFields unset = {}) noexcept;
// Seven characters, "1" shown and "0" hidden.
std::string display_fields_text(const DisplayFields& fields);

struct OverlaySettings {
    SortMode sort_mode = SortMode::client;
    int max_nick_chars = 24;
};

} // namespace kestrova
