#pragma once

// The battle history: one SQLite file that keeps every exported battle's roster with the
// statistics each player had at its start, and the battle's outcome once it is known.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/sqlite_db.h"
#include "players/player_record.h"
#include "publisher.h"

namespace kestrova::core {

enum class Outcome { win, loss, draw };

std::string_view outcome_text(Outcome outcome);
std::optional<Outcome> outcome_from_text(std::string_view text);

// One battle as an export hands it to the history.
struct BattleEntry {
    std::string battle_key;  // the battle's identity: every export of one battle gives the same key
    std::string captured_at; // ISO-8601 UTC
    Publisher publisher = Publisher::Wargaming;
    std::string region;
    const std::vector<PlayerRecord>* players = nullptr;
};

// A battle as the win chance reads it back.
struct StoredBattle {
    std::int64_t id = 0;
    std::optional<Outcome> outcome;
    std::optional<std::uint32_t> author_team;
    std::vector<PlayerRecord> players; // battles, win rates and tank figures, team and author mark
};

class BattleHistory {
public:
    // Opens the file, creating it with its tables when new. A file that is not a usable history
    // (damaged, locked past the wait, written by a newer Kestrova) is an error whose `unusable_file`
    // says so.
    static std::expected<BattleHistory, sqlite::Error> open(const std::filesystem::path& path);
    // Opens an existing file for reading only: nothing is created, migrated or written, and a file of
    // an older layout is read as it is (the columns it lacks are absent). Errors as for open.
    static std::expected<BattleHistory, sqlite::Error> open_read_only(const std::filesystem::path& path,
                                                                      int busy_ms);

    // Writes the battle and its players in one transaction, replacing what an earlier export of the
    // same battle wrote, and fills each record's met_before from the battles stored before it
    // (the author's own record gets none). Returns the battle's row id.
    std::expected<std::int64_t, sqlite::Error> record_battle(const BattleEntry& entry,
                                                             std::vector<PlayerRecord>& records);

    // Updates the tank figures of a recorded battle's players. Nothing when there is no such battle.
    std::expected<std::optional<std::int64_t>, sqlite::Error>
    update_tank_figures(std::int64_t battle_id, const std::vector<PlayerRecord>& records);

    std::expected<void, sqlite::Error> set_outcome(std::int64_t battle_id, std::optional<Outcome> outcome);

    // The author's exact career counts at the battle's start, when the export had them.
    std::expected<std::optional<PlayerRecord::CareerCounts>, sqlite::Error>
    author_start_counts(std::int64_t battle_id);

    // Every battle of the publisher, oldest first, with its players.
    std::expected<std::vector<StoredBattle>, sqlite::Error> battles_of(Publisher publisher);

    // How many battles before `before_id` (all when absent) of the publisher each account was in.
    std::expected<std::map<std::uint32_t, std::uint32_t>, sqlite::Error>
    met_before(const std::vector<std::uint32_t>& accounts, Publisher publisher,
               std::optional<std::int64_t> before_id = std::nullopt);

    // The open file, for the stores that keep their own tables in it (the expected values).
    sqlite::Database& database() noexcept { return db_; }

private:
    explicit BattleHistory(sqlite::Database db) : db_(std::move(db)) {}
    sqlite::Database db_;
};

// Opens the history at `path` for one piece of work and runs it. A file that cannot serve is moved
// aside once as "<name>.bad" (with its journal files), a fresh history is started and the work runs
// on it; `tell` hears one line about that. Other failures (a full disk, no access) are returned.
std::expected<void, std::string>
with_history(const std::filesystem::path& path,
             const std::function<std::expected<void, sqlite::Error>(BattleHistory&)>& work,
             const std::function<void(const std::string&)>& tell);

// The current time as ISO-8601 UTC, to the second.
std::string utc_timestamp_now();

} // namespace kestrova::core
