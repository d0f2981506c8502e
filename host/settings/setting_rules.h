#pragma once

// The value rules of the stored settings, as functions over the stored text (nothing when the
// key is absent or not a string), so every reader applies them the same way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/display_items.h"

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

// The Display fields items; each value is the item's character in the stored text.
enum class DisplayField : std::size_t {
#define KESTROVA_ITEM_ENUM(name, kind, stored, on, label) name = stored,
    KESTROVA_DISPLAY_ITEMS(KESTROVA_ITEM_ENUM)
#undef KESTROVA_ITEM_ENUM
};

enum class DisplayKind { column, option };

struct DisplayItemRule {
    DisplayField field;
    DisplayKind kind;
    bool on;
};

// In the screen's order.
inline constexpr std::array display_items{
#define KESTROVA_ITEM_RULE(name, kind, stored, on, label)                                                    \
    DisplayItemRule{DisplayField::name, DisplayKind::kind, on},
    KESTROVA_DISPLAY_ITEMS(KESTROVA_ITEM_RULE)
#undef KESTROVA_ITEM_RULE
};
inline constexpr std::size_t display_field_count = display_items.size();

namespace display_rules {
// every stored place is taken by exactly one item, so the text has no holes and no two items share
constexpr bool stored_places_are_distinct() noexcept {
    std::array<bool, display_field_count> taken{};
    for (const DisplayItemRule& item : display_items) {
        const auto at = static_cast<std::size_t>(item.field);
        if (at >= display_field_count || taken[at]) {
            return false;
        }
        taken[at] = true;
    }
    return true;
}
static_assert(stored_places_are_distinct(), "each item needs its own place in the stored text");

constexpr std::array<bool, display_field_count> defaults() noexcept {
    std::array<bool, display_field_count> shown{};
    for (const DisplayItemRule& item : display_items) {
        shown[static_cast<std::size_t>(item.field)] = item.on;
    }
    return shown;
}
} // namespace display_rules

struct DisplayFields {
    // indexed by the stored place
    std::array<bool, display_field_count> shown = display_rules::defaults();

    [[nodiscard]] constexpr bool operator[](DisplayField field) const noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    [[nodiscard]] constexpr bool& operator[](DisplayField field) noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    friend bool operator==(const DisplayFields&, const DisplayFields&) = default;
};

// The column flags: one per item of the column kind, in the screen's order (nickname, tank, battles,
// win rate, average damage, tank statistics, rating, tank rating). The one form in which the
// settings, the menus, the overlay's tables and its messages hold them.
namespace display_rules {
constexpr std::size_t count_columns() noexcept {
    std::size_t count = 0;
    for (const DisplayItemRule& item : display_items) {
        count += item.kind == DisplayKind::column ? 1 : 0;
    }
    return count;
}
} // namespace display_rules
inline constexpr std::size_t column_flag_count = display_rules::count_columns();
using ColumnSet = std::array<bool, column_flag_count>;

// The items that are column flags, in the flags' order.
inline constexpr std::array<DisplayField, column_flag_count> column_flag_items = [] {
    std::array<DisplayField, column_flag_count> fields{};
    std::size_t next = 0;
    for (const DisplayItemRule& item : display_items) {
        if (item.kind == DisplayKind::column) {
            fields[next++] = item.field;
        }
    }
    return fields;
}();

// The flag of a column item; column_flag_count for an item of another kind.
constexpr std::size_t column_flag_of(DisplayField field) noexcept {
    for (std::size_t flag = 0; flag < column_flag_count; ++flag) {
        if (column_flag_items[flag] == field) {
            return flag;
        }
    }
    return column_flag_count;
}

constexpr ColumnSet columns_of(const DisplayFields& fields) noexcept {
    ColumnSet columns{};
    for (std::size_t flag = 0; flag < column_flag_count; ++flag) {
        columns[flag] = fields[column_flag_items[flag]];
    }
    return columns;
}
// `fields` with the column flags of `columns`; the other items stay as they are.
constexpr DisplayFields with_columns(DisplayFields fields, const ColumnSet& columns) noexcept {
    for (std::size_t flag = 0; flag < column_flag_count; ++flag) {
        fields[column_flag_items[flag]] = columns[flag];
    }
    return fields;
}

// The core's pass that adds a column's players-file key.
enum class CorePass { career, tank };

// Whether the tank pass is worth its requests: some shown column reads a key that only it adds.
constexpr bool tank_pass_wanted(const DisplayFields& fields) noexcept {
    bool wanted = false;
#define KESTROVA_TANK_PASS_COLUMN(name, item, header, file, pass, text, missing, scale, low, high, average)  \
    wanted = wanted || (CorePass::pass == CorePass::tank && fields[DisplayField::item]);
    KESTROVA_COLUMNS(KESTROVA_TANK_PASS_COLUMN)
#undef KESTROVA_TANK_PASS_COLUMN
    return wanted;
}

// The first stored texts held the five places 0..4 and were read only whole: a text of more than 4
// characters sets them; each later place is read when the text reaches it ("1" shows, anything
// else hides). Places the text does not hold stay as in `unset` (the items' defaults unless the
// caller says otherwise), so older, shorter texts leave the later items as they default.
DisplayFields display_fields_from(const std::optional<std::string>& stored,
                                  DisplayFields unset = {}) noexcept;
// One character per item in stored order, "1" shown and "0" hidden.
std::string display_fields_text(const DisplayFields& fields);

struct OverlaySettings {
    SortMode sort_mode = SortMode::client;
    int max_nick_chars = 24;
};

} // namespace kestrova
