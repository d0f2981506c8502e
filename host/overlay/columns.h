#pragma once

// The overlay's columns as one table of descriptors, expanded from the column list in
// settings/display_items.h: what every part of the table (header row, cells, colours, widths,
// averages row, order) knows of a column, it reads here.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

#include "l10n/text_keys.h"
#include "overlay/player_row.h"
#include "settings/setting_rules.h"

namespace kestrova::overlay {

// The allies' order, left to right; the enemies' table mirrors it.
enum class Column : std::size_t {
#define KESTROVA_COLUMN_ENUM(name, item, header, file, pass, text, missing, scale, low, high, average) name,
    KESTROVA_COLUMNS(KESTROVA_COLUMN_ENUM)
#undef KESTROVA_COLUMN_ENUM
};

enum class CellFormat { nickname, tank, count, percent, whole };
enum class WhenMissing { zero, n_a };
enum class Scale { none, battles, win_rate, damage, rating };
enum class Average { none, whole, percent };

struct WidthLimits {
    int low = 0;
    int high = 0;
};

struct ColumnSpec {
    Column column;
    DisplayField item;
    TextKey header;
    std::string_view file_key;
    // the row's figure; nothing for the text columns and for a row without it
    std::optional<double> (*figure)(const PlayerRow&);
    // sets the figure from the players file's number (a count as its low 32 bits); nothing for the
    // text columns, which the reader fills itself
    void (*store)(PlayerRow&, double);
    CellFormat text;
    WhenMissing missing;
    Scale scale;
    WidthLimits limits;
    Average average;

    [[nodiscard]] constexpr bool is_text() const noexcept {
        return text == CellFormat::nickname || text == CellFormat::tank;
    }
};

// A row's field as a figure: the numbers as they are, every other field nothing.
template <auto Field>
std::optional<double> figure_of(const PlayerRow& row) {
    const auto& value = row.*Field;
    using Value = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, std::optional<std::uint32_t>> ||
                  std::is_same_v<Value, std::optional<float>>) {
        return value ? std::optional<double>(*value) : std::nullopt;
    } else {
        return std::nullopt;
    }
}

template <auto Field>
void store_figure(PlayerRow& row, double number) {
    auto& value = row.*Field;
    using Value = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, std::optional<std::uint32_t>>) {
        value = low_32_bits(number);
    } else if constexpr (std::is_same_v<Value, std::optional<float>>) {
        value = static_cast<float>(number);
    }
}

inline constexpr std::array column_specs{
#define KESTROVA_COLUMN_SPEC(name, item, header, file, pass, text, missing, scale, low, high, average)       \
    ColumnSpec{Column::name,                                                                                 \
               DisplayField::item,                                                                           \
               key::header,                                                                                  \
               #file,                                                                                        \
               &figure_of<&PlayerRow::file>,                                                                 \
               &store_figure<&PlayerRow::file>,                                                              \
               CellFormat::text,                                                                             \
               WhenMissing::missing,                                                                         \
               Scale::scale,                                                                                 \
               {low, high},                                                                                  \
               Average::average},
    KESTROVA_COLUMNS(KESTROVA_COLUMN_SPEC)
#undef KESTROVA_COLUMN_SPEC
};
inline constexpr std::size_t column_count = column_specs.size();

constexpr std::size_t at(Column column) noexcept {
    return static_cast<std::size_t>(column);
}
constexpr const ColumnSpec& spec_of(Column column) noexcept {
    return column_specs[at(column)];
}

// Whether a table shows a column: by the flag of its item (the battles and win rate in the player's
// tank share the tank statistics flag).
constexpr std::size_t flag_of(Column column) noexcept {
    return column_flag_of(spec_of(column).item);
}

inline bool shows(const ColumnSet& set, Column column) noexcept {
    return set[flag_of(column)];
}

// One value per column, indexed by the column.
template <typename T>
struct PerColumn {
    std::array<T, column_count> values{};

    [[nodiscard]] constexpr const T& operator[](Column column) const noexcept { return values[at(column)]; }
    [[nodiscard]] constexpr T& operator[](Column column) noexcept { return values[at(column)]; }
    friend bool operator==(const PerColumn&, const PerColumn&) = default;
};

namespace column_rules {
constexpr bool complete() noexcept {
    std::array<bool, column_flag_count> flag_has_column{};
    for (std::size_t i = 0; i < column_count; ++i) {
        const ColumnSpec& spec = column_specs[i];
        const std::size_t flag = column_flag_of(spec.item);
        if (at(spec.column) != i || flag >= column_flag_count || spec.file_key.empty()) {
            return false;
        }
        if (spec.limits.low <= 0 || spec.limits.low > spec.limits.high) {
            return false;
        }
        // a figure has a scale; a text column has no scale and no mean
        if (spec.is_text() ? spec.scale != Scale::none || spec.average != Average::none
                           : spec.scale == Scale::none) {
            return false;
        }
        flag_has_column[flag] = true;
    }
    for (const bool has : flag_has_column) {
        if (!has) {
            return false;
        }
    }
    return true;
}
static_assert(complete(), "every column needs a column item, a place, limits and a scale for its figure, "
                          "and every column item a column");
static_assert(spec_of(Column::nickname).text == CellFormat::nickname &&
                  spec_of(Column::tank).text == CellFormat::tank,
              "the nickname and tank columns carry the icons and the author mark");
} // namespace column_rules

} // namespace kestrova::overlay
