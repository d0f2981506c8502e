#pragma once

// What the history page shows, read from the battle history as plain rows.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "history/battle_history.h"
#include "publisher.h"

namespace kestrova::core {

struct PageBattle {
    std::string captured_at; // ISO-8601 UTC, as stored
    std::string region;
    std::optional<Outcome> outcome;
    std::optional<std::int64_t> damage; // the author's own, once the battle was settled
    std::optional<std::uint32_t> author_team;
    std::optional<std::uint32_t> author_tank;
};

// Another player of a battle: `battle` is the index into HistoryRows::battles.
struct PagePlayer {
    std::size_t battle = 0;
    std::uint32_t account_id = 0;
    std::optional<std::string> nickname;
    std::optional<std::string> clan_tag;
    std::optional<std::uint32_t> team;
};

struct HistoryRows {
    std::vector<PageBattle> battles;            // oldest first
    std::vector<PagePlayer> others;             // every player but the author
    std::optional<std::string> author_nickname; // the latest battle's that names one
};

// The publisher's battles and rosters. Fails with SQLite's message.
std::expected<HistoryRows, sqlite::Error> read_history_rows(BattleHistory& history, Publisher publisher);

} // namespace kestrova::core
