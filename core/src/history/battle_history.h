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

// How long a connection waits for another one's lock: far more than any one battle's write.
inline constexpr int history_wait_ms = 5000;

// A later export of a battle replaces its players' rows only this long after its first capture
// (the roster retry, the tank pass); after that the battle keeps the figures it had then.
inline constexpr int replace_window_seconds = 15 * 60;

// What record_battle did with a battle.
struct RecordedBattle {
    std::int64_t id = 0;
    // set when the battle was in the history already, first captured longer ago than the replace
    // window: its rows were kept as they were, and this is its first capture's time
    std::optional<std::string> kept_since;
};

class BattleHistory {
public:
    // Opens the file, creating it with its tables when new. A file that is not a database or is
    // damaged is an error whose `unusable_file` says so; one written by a newer Kestrova an error with
    // its `newer_layout`, read without changing anything in it.
    static std::expected<BattleHistory, sqlite::Error> open(const std::filesystem::path& path,
                                                            int wait_ms = history_wait_ms);

    // Opens an existing file for reading only: nothing is created, migrated or written, and a file of
    // an older layout is read as it is (an empty file stays empty and holds no battles).
    static std::expected<BattleHistory, sqlite::Error> open_for_reading(const std::filesystem::path& path,
                                                                        int wait_ms = history_wait_ms);

    // Writes the battle and its players in one transaction and fills each record's met_before from
    // the battles stored before it (the author's own record gets none). An earlier export of the same
    // battle keeps its author's start counts; its players' rows are replaced within the replace
    // window of its first capture and kept after it. Without an author in the records, the one
    // account of the roster that was the author of earlier battles is taken as the author; with none
    // (or several), no record gets met_before.
    std::expected<RecordedBattle, sqlite::Error> record_battle(const BattleEntry& entry,
                                                               std::vector<PlayerRecord>& records);

    // Updates the tank figures and ratings of a recorded battle's players. Nothing when there is no
    // such battle.
    std::expected<std::optional<std::int64_t>, sqlite::Error>
    update_tank_figures(std::int64_t battle_id, const std::vector<PlayerRecord>& records);

    // The battle's outcome, and the author's damage in it when that is known (older rows keep none).
    std::expected<void, sqlite::Error> set_outcome(std::int64_t battle_id, std::optional<Outcome> outcome,
                                                   std::optional<std::int64_t> author_damage = std::nullopt);

    // The author's exact career counts at the battle's start, when the export had them.
    std::expected<std::optional<PlayerRecord::CareerCounts>, sqlite::Error>
    author_start_counts(std::int64_t battle_id);

    // Every battle of the publisher, oldest first, with its players.
    std::expected<std::vector<StoredBattle>, sqlite::Error> battles_of(Publisher publisher);

    // The publisher of the newest battle; nothing when the history holds none.
    std::expected<std::optional<Publisher>, sqlite::Error> newest_publisher();

    // How many battles before `before_id` (all when absent) of the publisher each account was in.
    std::expected<std::map<std::uint32_t, std::uint32_t>, sqlite::Error>
    met_before(const std::vector<std::uint32_t>& accounts, Publisher publisher,
               std::optional<std::int64_t> before_id = std::nullopt);

    // The open file, for the stores that keep their own tables in it (the expected values).
    sqlite::Database& database() noexcept { return db_; }

private:
    explicit BattleHistory(sqlite::Database db, bool empty = false) : db_(std::move(db)), empty_(empty) {}
    // the account that was the author of earlier battles of the publisher and region, when exactly
    // one of the records is such an account
    std::expected<PlayerRecord*, sqlite::Error> earlier_author(const BattleEntry& entry,
                                                               std::vector<PlayerRecord>& records);
    sqlite::Database db_;
    bool empty_ = false; // opened for reading, without the history's tables
};

// Opens the history at `path` for one piece of work and runs it. A file that is not a database or is
// damaged is moved aside under a name no earlier one has ("<name>.bad", "<name>.bad-2", ..., each
// with its journal files), a fresh history is started and the work runs on it; `tell` hears one line
// about that. Every other failure is returned as one line and leaves the file as it is: another
// program holding it past the wait, a file that cannot be moved aside, a full disk, no access. A file
// written by a newer Kestrova turns the history off for the rest of the process: the first failure
// names its layout, later ones are empty texts.
std::expected<void, std::string>
with_history(const std::filesystem::path& path,
             const std::function<std::expected<void, sqlite::Error>(BattleHistory&)>& work,
             const std::function<void(const std::string&)>& tell, int wait_ms = history_wait_ms);

// A reader's opening of the history (BattleHistory::open_for_reading), its failure as the one line
// every reader gives: "no battle history at ..." without a file, else unreadable_history's.
std::expected<BattleHistory, std::string> open_history_to_read(const std::filesystem::path& path,
                                                               int wait_ms = history_wait_ms);
// "the battle history ... cannot be read: <SQLite's message>", for a reader whose query failed.
std::string unreadable_history(const std::filesystem::path& path, const sqlite::Error& error);

// The current time as ISO-8601 UTC, to the second.
std::string utc_timestamp_now();

} // namespace kestrova::core
