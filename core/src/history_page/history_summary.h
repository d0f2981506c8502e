#pragma once

// The history page's figures, worked out from the history's rows: pure arithmetic over plain data.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history_page/history_rows.h"

namespace kestrova::core {

// Counts of a set of battles: its win rate is wins of those with an outcome, its average damage is
// over those with a stored damage. Missing figures leave a battle out of that figure only.
struct Tally {
    std::size_t battles = 0;
    std::size_t with_outcome = 0;
    std::size_t wins = 0;
    std::size_t with_damage = 0;
    std::int64_t damage = 0;

    void add(const PageBattle& battle);
    std::optional<double> win_percent() const;
    std::optional<double> average_damage() const;
};

struct DayFigures {
    std::string day; // YYYY-MM-DD, UTC
    Tally tally;
};

struct RecentFigures {
    std::size_t window = 0; // the last `window` battles with an outcome (fewer when there are fewer)
    Tally tally;
};

struct DamagePoint {
    std::size_t battle = 0; // 1 for the oldest battle of the history
    std::string captured_at;
    std::int64_t damage = 0;
    std::optional<double> moving_average; // of this and the 19 battles with a damage before it
};

struct TankFigures {
    std::uint32_t tank_id = 0;
    Tally tally;
};

struct MetPlayer {
    std::uint32_t account_id = 0;
    std::optional<std::string> nickname; // the latest battle's
    std::optional<std::string> clan_tag;
    Tally with;    // battles in the author's team
    Tally against; // battles in the other
};

struct PageSession {
    std::string start;
    Tally tally;
};

struct HistorySummary {
    std::size_t battles = 0;
    std::size_t with_outcome = 0;
    std::string region; // the latest battle's
    std::optional<std::string> nickname;
    std::string first_capture;
    std::string last_capture;
    std::vector<DayFigures> days;      // oldest first, days without a battle left out
    std::vector<RecentFigures> recent; // 10, 100, 1000
    std::vector<DamagePoint> damage;   // oldest first
    std::vector<TankFigures> tanks;    // most battles first
    std::vector<MetPlayer> players;    // the 20 met most often, most first
    std::vector<PageSession> sessions; // oldest first
};

inline constexpr std::size_t damage_average_window = 20;
inline constexpr std::size_t players_shown = 20;
inline constexpr std::chrono::minutes session_gap{30};

HistorySummary summarize_history(const HistoryRows& rows);

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SSZ"; nothing for any other text.
std::optional<std::int64_t> utc_seconds(std::string_view timestamp);

} // namespace kestrova::core
