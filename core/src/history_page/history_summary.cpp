#include "history_page/history_summary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

namespace kestrova::core {
namespace {

constexpr std::array<std::size_t, 3> recent_windows = {10, 100, 1000};

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + count, value);
    if (error != std::errc() || end != first + count || *first == '-' || *first == '+') {
        return std::nullopt;
    }
    return value;
}

// days since 1970-01-01 of a proleptic Gregorian date
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

void Tally::add(const PageBattle& battle) {
    ++battles;
    if (battle.outcome) {
        ++with_outcome;
        wins += *battle.outcome == Outcome::win ? 1 : 0;
    }
    if (battle.damage) {
        ++with_damage;
        damage += *battle.damage;
    }
}

std::optional<double> Tally::win_percent() const {
    if (with_outcome == 0) {
        return std::nullopt;
    }
    return 100.0 * static_cast<double>(wins) / static_cast<double>(with_outcome);
}

std::optional<double> Tally::average_damage() const {
    if (with_damage == 0) {
        return std::nullopt;
    }
    return static_cast<double>(damage) / static_cast<double>(with_damage);
}

std::optional<std::int64_t> utc_seconds(std::string_view t) {
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z') {
        return std::nullopt;
    }
    const auto year = digits(t, 0, 4);
    const auto month = digits(t, 5, 2);
    const auto day = digits(t, 8, 2);
    const auto hour = digits(t, 11, 2);
    const auto minute = digits(t, 14, 2);
    const auto second = digits(t, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    return days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
           *hour * 3600 + *minute * 60 + *second;
}

HistorySummary summarize_history(const HistoryRows& rows) {
    HistorySummary out;
    out.battles = rows.battles.size();
    out.nickname = rows.author_nickname;
    if (!rows.battles.empty()) {
        out.region = rows.battles.back().region;
        out.first_capture = rows.battles.front().captured_at;
        out.last_capture = rows.battles.back().captured_at;
    }
    std::vector<const PageBattle*> decided;
    std::vector<std::int64_t> window_damage; // the moving average's last damages
    std::int64_t window_sum = 0;
    std::unordered_map<std::uint32_t, std::size_t> tank_index;
    std::optional<std::int64_t> previous_time;
    for (std::size_t i = 0; i < rows.battles.size(); ++i) {
        const PageBattle& battle = rows.battles[i];
        if (battle.outcome) {
            ++out.with_outcome;
            decided.push_back(&battle);
        }
        const auto time = utc_seconds(battle.captured_at);
        if (time) {
            const std::string day = battle.captured_at.substr(0, 10);
            if (out.days.empty() || out.days.back().day != day) {
                out.days.push_back({day, {}});
            }
            out.days.back().tally.add(battle);
        }
        // a battle whose time cannot be read starts a session of its own
        const bool continues = time && previous_time && *time >= *previous_time &&
                               *time - *previous_time < std::chrono::seconds(session_gap).count();
        if (!continues || out.sessions.empty()) {
            out.sessions.push_back({battle.captured_at, {}});
        }
        out.sessions.back().tally.add(battle);
        previous_time = time;
        if (battle.damage) {
            window_damage.push_back(*battle.damage);
            window_sum += *battle.damage;
            if (window_damage.size() > damage_average_window) {
                window_sum -= window_damage[window_damage.size() - damage_average_window - 1];
            }
            DamagePoint point{i + 1, battle.captured_at, *battle.damage, std::nullopt};
            if (window_damage.size() >= damage_average_window) {
                point.moving_average = static_cast<double>(window_sum) / damage_average_window;
            }
            out.damage.push_back(std::move(point));
        }
        if (battle.author_tank) {
            const auto [it, added] = tank_index.emplace(*battle.author_tank, out.tanks.size());
            if (added) {
                out.tanks.push_back({*battle.author_tank, {}});
            }
            out.tanks[it->second].tally.add(battle);
        }
    }
    for (const std::size_t window : recent_windows) {
        RecentFigures figures{window, {}};
        const std::size_t from = decided.size() > window ? decided.size() - window : 0;
        for (std::size_t i = from; i < decided.size(); ++i) {
            figures.tally.add(*decided[i]);
        }
        out.recent.push_back(figures);
    }
    std::stable_sort(out.tanks.begin(), out.tanks.end(), [](const TankFigures& a, const TankFigures& b) {
        return a.tally.battles != b.tally.battles ? a.tally.battles > b.tally.battles : a.tank_id < b.tank_id;
    });

    std::unordered_map<std::uint32_t, MetPlayer> met;
    for (const PagePlayer& player : rows.others) {
        const PageBattle& battle = rows.battles[player.battle];
        if (!battle.author_team || !player.team) {
            continue; // with or against cannot be told
        }
        MetPlayer& entry = met[player.account_id];
        entry.account_id = player.account_id;
        if (player.nickname) {
            entry.nickname = player.nickname;
        }
        if (player.clan_tag) {
            entry.clan_tag = player.clan_tag;
        }
        (*player.team == *battle.author_team ? entry.with : entry.against).add(battle);
    }
    std::vector<MetPlayer> players;
    players.reserve(met.size());
    for (auto& [account, entry] : met) {
        players.push_back(std::move(entry));
    }
    auto more_often = [](const MetPlayer& a, const MetPlayer& b) {
        const std::size_t na = a.with.battles + a.against.battles;
        const std::size_t nb = b.with.battles + b.against.battles;
        return na != nb ? na > nb : a.account_id < b.account_id;
    };
    const std::size_t shown = std::min(players.size(), players_shown);
    std::partial_sort(players.begin(), players.begin() + static_cast<std::ptrdiff_t>(shown), players.end(),
                      more_often);
    players.resize(shown);
    out.players = std::move(players);
    return out;
}

} // namespace kestrova::core
