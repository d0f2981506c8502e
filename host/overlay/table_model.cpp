#include "overlay/table_model.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace kestrova::overlay {
namespace {

unsigned char ascii_lower(unsigned char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Byte-wise with ASCII letters folded; other bytes (UTF-8 included) compare as they are.
bool less_ignoring_case(std::string_view a, std::string_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned bytes, so that non-ASCII bytes come after ASCII ones even where
        // char is signed.
        return ascii_lower(static_cast<unsigned char>(x)) < ascii_lower(static_cast<unsigned char>(y));
    });
}

// Highest tank level first, then tank name, then nickname, the last two byte by byte with case
// counting. A row without a level counts as 0 and goes behind the known levels; one without a tank
// name goes ahead of the named tanks of its level.
bool in_game_order(const PlayerRow& a, const PlayerRow& b) {
    const std::uint32_t level_a = a.tank_level.value_or(0);
    const std::uint32_t level_b = b.tank_level.value_or(0);
    if (level_a != level_b) {
        return level_a > level_b;
    }
    const std::string_view tank_a = a.tank_short ? std::string_view(*a.tank_short) : std::string_view();
    const std::string_view tank_b = b.tank_short ? std::string_view(*b.tank_short) : std::string_view();
    if (tank_a != tank_b) {
        return tank_a < tank_b;
    }
    return a.nickname < b.nickname;
}

// Builds a comparator for std::sort from a function that reads the sort value. Larger values come
// first; on a tie, "anna" comes before "Bob" whatever the case.
template <typename Key>
auto descending_then_nickname(Key key) {
    return [key](const PlayerRow& a, const PlayerRow& b) {
        const auto key_a = key(a);
        const auto key_b = key(b);
        if (key_a != key_b) {
            return key_a > key_b;
        }
        return less_ignoring_case(a.nickname, b.nickname);
    };
}

} // namespace

std::int32_t allies_team(const PlayerRows& rows) {
    for (const PlayerRow& row : rows) {
        // An empty team number equals neither 1 nor 2, so the dereference below has a value. An
        // author row without a usable team is passed over and the search goes on.
        if (row.is_author && (row.team_number == 1 || row.team_number == 2)) {
            return *row.team_number;
        }
    }
    return 2;
}

Teams split_teams(const PlayerRows& rows) {
    const std::int32_t allied_team = allies_team(rows);
    Teams teams;
    for (const PlayerRow& row : rows) {
        const std::int32_t team = row.team_number.value_or(0);
        if (team == allied_team) {
            teams.allies.push_back(row);
        } else if (team == 1 || team == 2) {
            teams.enemies.push_back(row);
        }
    }
    return teams;
}

void sort_rows(PlayerRows& rows, SortMode sort_mode) {
    switch (sort_mode) {
    case SortMode::win_rate:
        std::sort(rows.begin(), rows.end(), descending_then_nickname([](const PlayerRow& row) {
                      // Rows without a win rate sink to the bottom, below a real rate of 0.
                      return row.win_rate.value_or(-10000.0F);
                  }));
        break;
    case SortMode::average_damage:
        std::sort(rows.begin(), rows.end(), descending_then_nickname([](const PlayerRow& row) {
                      return row.avg_damage.value_or(-1000000.0F);
                  }));
        break;
    case SortMode::battles:
        // Here a missing count ties with 0 battles, and the nickname decides between them.
        std::sort(rows.begin(), rows.end(),
                  descending_then_nickname([](const PlayerRow& row) { return row.battles.value_or(0U); }));
        break;
    case SortMode::client:
    default: // a number outside 1..4 sorts like the game too
        std::sort(rows.begin(), rows.end(), in_game_order);
        break;
    }
}

ShownColumns choose_columns(const PlayerRows& rows, const ColumnSet& flags, bool smart_display) {
    ShownColumns shown{flags, false};
    if (smart_display) {
        // The views point into `rows`, which outlives the set, so no tank name is copied.
        std::set<std::string_view> tanks;
        bool repeated = false;
        for (const PlayerRow& row : rows) {
            if (row.tank_short && !tanks.insert(*row.tank_short).second) {
                repeated = true;
                break;
            }
        }
        shown.columns[flag_of(Column::tank)] = true;
        // Overrides the player's own flag in both directions: tanks A, B, A show the nicknames, A,
        // B, C hide them.
        shown.columns[flag_of(Column::nickname)] = repeated;
    }
    // Worked out from the final columns, so it also holds when the player's flags alone hide the
    // nickname.
    shown.tank_only = !shows(shown.columns, Column::nickname) && shows(shown.columns, Column::tank);
    return shown;
}

std::vector<std::optional<int>> number_platoons(const PlayerRows& rows) {
    std::vector<std::optional<int>> numbers(rows.size());
    std::map<std::uint32_t, int> assigned;
    int next = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlayerRow& row = rows[i];
        if (!row.platoon_id || row.platoon_mate_ids.empty()) {
            continue;
        }
        // A platoon gets its number at its first row, and later mates find the same entry. Rows
        // skipped above use up no number.
        const auto [it, inserted] = assigned.try_emplace(*row.platoon_id, next);
        if (inserted) {
            // Runs 1, 2, 3, 1, so a fourth platoon shares its number with the first.
            next = next % 3 + 1;
        }
        numbers[i] = it->second;
    }
    return numbers;
}

namespace {

struct Mean {
    double sum = 0.0;
    std::size_t count = 0;

    void add(double value) noexcept {
        sum += value;
        ++count;
    }
    [[nodiscard]] std::optional<double> value() const noexcept {
        // No values means no mean, which also avoids dividing by zero.
        return count == 0 ? std::nullopt : std::optional(sum / static_cast<double>(count));
    }
};

} // namespace

Averages compute_averages(const PlayerRows& rows) {
    PerColumn<Mean> means;
    for (const PlayerRow& row : rows) {
        for (const ColumnSpec& spec : column_specs) {
            if (spec.average == Average::none) {
                continue;
            }
            // Each column counts just the rows that have its value: 50, missing and 60 average 55,
            // not 36.7.
            if (const std::optional<double> figure = spec.figure(row)) {
                means[spec.column].add(*figure);
            }
        }
    }
    Averages averages;
    for (const ColumnSpec& spec : column_specs) {
        averages[spec.column] = means[spec.column].value();
    }
    return averages;
}

} // namespace kestrova::overlay
