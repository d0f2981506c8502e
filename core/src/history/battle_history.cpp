/*
 * Keeps a SQLite file of battles, their rosters and the author's career counts. Opening for
 * writing checks the layout version and upgrades older files; opening for reading changes nothing.
 * A battle is recorded first, which yields the id that the later tank figures, outcome and start
 * counts are filed under, and each of the writing methods runs in one transaction. The wrapper at
 * the end opens the file, runs the caller's work and, when the file itself is unusable, moves it
 * aside with its journals and runs the work once more on a new one.
 */
#include "history/battle_history.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

#include "config/publishers.h"
#include "text/path_text.h"

namespace kestrova::core {
namespace {

// PRAGMA user_version of the layout below; a file with a larger one was written by a newer Kestrova
constexpr int schema_version = 2;

// Each step takes a file of the layout before it to the next one, in place: a file of any older
// layout runs the steps after its own version, so nothing it holds is lost.
constexpr std::string_view layout_steps[schema_version] = {
    // 1: battles and their rosters
    R"sql(
CREATE TABLE IF NOT EXISTS battles (
  id INTEGER PRIMARY KEY,
  battle_key TEXT NOT NULL UNIQUE,
  captured_at TEXT NOT NULL,
  publisher TEXT NOT NULL,
  region TEXT,
  author_account_id INTEGER,
  outcome TEXT CHECK (outcome IS NULL OR outcome IN ('win', 'loss', 'draw')),
  author_battles INTEGER,
  author_wins INTEGER,
  author_losses INTEGER,
  author_damage_dealt INTEGER
);
CREATE TABLE IF NOT EXISTS battle_players (
  battle_id INTEGER NOT NULL REFERENCES battles(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL,
  nickname TEXT,
  clan_tag TEXT,
  team_number INTEGER,
  tank_id INTEGER,
  battles INTEGER,
  win_rate REAL,
  avg_damage REAL,
  tank_battles INTEGER,
  tank_win_rate REAL,
  tank_avg_damage REAL,
  is_author INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (battle_id, account_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS battle_players_account ON battle_players(account_id);
)sql",
    // 2: the author's own damage in a settled battle, the players' ratings, and the expected values
    // learned from the garages of the players met (each account counted once per publisher and region)
    R"sql(
ALTER TABLE battles ADD COLUMN author_battle_damage INTEGER;
ALTER TABLE battle_players ADD COLUMN rating INTEGER;
ALTER TABLE battle_players ADD COLUMN tank_rating INTEGER;
CREATE TABLE IF NOT EXISTS expected_accounts (
  publisher TEXT NOT NULL,
  region TEXT NOT NULL,
  account_id INTEGER NOT NULL,
  PRIMARY KEY (publisher, region, account_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS expected_tanks (
  publisher TEXT NOT NULL,
  region TEXT NOT NULL,
  tank_id INTEGER NOT NULL,
  accounts INTEGER NOT NULL,
  damage_sum REAL NOT NULL,
  frags_sum REAL NOT NULL,
  spotted_sum REAL NOT NULL,
  defence_sum REAL NOT NULL,
  win_rate_sum REAL NOT NULL,
  PRIMARY KEY (publisher, region, tank_id)
) WITHOUT ROWID;
)sql",
};

// Gives one error a form that converts to whatever `std::expected` the calling method returns, so
// that each can pass it on unchanged.
std::unexpected<sqlite::Error> failed(sqlite::Error error) {
    return std::unexpected(std::move(error));
}

std::string_view publisher_text(Publisher publisher) {
    return publisher_info(publisher).tag;
}

// An absent value stays absent and is bound as NULL, which keeps "not known" apart from a real
// zero in the tables.
template <typename T>
std::optional<std::int64_t> as_integer(const std::optional<T>& value) {
    return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value)) : std::nullopt;
}

template <typename T>
std::optional<double> as_real(const std::optional<T>& value) {
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

// The view borrows the record's string, so the record must stay alive and unchanged while the view
// is in use.
std::optional<std::string_view> as_text(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

// The first flagged record wins. The pointer leads into the vector, so it must not outlive a
// change of the vector's size.
const PlayerRecord* author_of(const std::vector<PlayerRecord>& records) {
    for (const auto& record : records) {
        if (record.is_author.value_or(false)) {
            return &record;
        }
    }
    return nullptr;
}

// `count` picks which of the career counts to read. No author, or an author whose career was not
// fetched, gives NULL for all four columns alike.
std::optional<std::int64_t> career_count(const PlayerRecord* author,
                                         std::uint64_t PlayerRecord::CareerCounts::*count) {
    if (author == nullptr || !author->career) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>((*author->career).*count);
}

// The first column of the first row of a query that always gives one.
std::expected<std::int64_t, sqlite::Error> single_integer(sqlite::Database& db, std::string_view sql) {
    auto query = db.prepare(sql);
    if (!query) {
        return failed(std::move(query.error()));
    }
    auto row = query->step();
    if (!row) {
        return failed(std::move(row.error()));
    }
    // The value falls back to 0 if there is no row after all.
    return *row ? query->integer(0) : 0;
}

std::optional<float> as_float(const std::optional<double>& value) {
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

// The way back from `as_integer` when a row is read: NULL becomes an empty optional again.
template <typename T>
std::optional<T> narrowed(const std::optional<std::int64_t>& value) {
    return value ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}

} // namespace

// These texts are stored in `battles.outcome`, whose CHECK accepts exactly these three, so a new
// outcome needs a layout step as well as a case here.
std::string_view outcome_text(Outcome outcome) {
    switch (outcome) {
    case Outcome::win:
        return "win";
    case Outcome::loss:
        return "loss";
    case Outcome::draw:
        break;
    }
    return "draw";
}

// The reverse of `outcome_text`. Any other text gives no outcome instead of an error, so one odd
// row does not stop a reader.
std::optional<Outcome> outcome_from_text(std::string_view text) {
    if (text == "win") {
        return Outcome::win;
    }
    if (text == "loss") {
        return Outcome::loss;
    }
    if (text == "draw") {
        return Outcome::draw;
    }
    return std::nullopt;
}

std::expected<BattleHistory, sqlite::Error> BattleHistory::open(const std::filesystem::path& path,
                                                                int wait_ms) {
    auto db = sqlite::Database::open(path, wait_ms);
    if (!db) {
        return failed(std::move(db.error()));
    }
    // reading the version reads the file's first page: a file that is no database fails here
    const auto version = single_integer(*db, "PRAGMA user_version");
    if (!version) {
        return failed(version.error());
    }
    const std::int64_t found = *version;
    if (found > schema_version) {
        // before any pragma below: an older Kestrova leaves a newer one's file exactly as it was
        return failed(sqlite::Error::written_by_newer(found));
    }
    // Version 0 is what SQLite reports for a file that never had one set, such as a new one, so
    // the tables are not yet expected there.
    if (found > 0) {
        // a file that says it is ours but lacks its tables is as damaged as one that does not open,
        // and is set aside as it was found
        const auto tables =
            single_integer(*db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('battles', 'battle_players')");
        if (!tables) {
            return failed(tables.error());
        }
        if (*tables != 2) {
            return failed(sqlite::Error::damaged("its tables are missing"));
        }
    }
    // WAL: a write cut short by a crash is rolled back at the next open, and readers never wait
    for (std::string_view pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        // These run before the transaction below because SQLite does not switch to WAL inside one
        // and ignores `foreign_keys` there. `foreign_keys` belongs to the connection, not the
        // file, so every open has to set it again for the cascade to work.
        if (auto done = db->exec(pragma); !done) {
            return failed(std::move(done.error()));
        }
    }
    // The steps and the new version number are committed together. Were the columns of step 2
    // added without the number, the next open would run its ALTER TABLE again and fail on a
    // duplicate column.
    if (found < schema_version) {
        auto transaction = sqlite::Transaction::begin(*db);
        if (!transaction) {
            return failed(std::move(transaction.error()));
        }
        // The version found is also the index of the first step to run: 0 runs both steps, 1 runs
        // only the second. A negative version is treated as 0.
        for (auto step = static_cast<std::size_t>(std::max<std::int64_t>(found, 0));
             step < std::size(layout_steps); ++step) {
            if (auto made = db->exec(layout_steps[step]); !made) {
                return failed(std::move(made.error()));
            }
        }
        if (auto set = db->exec("PRAGMA user_version=" + std::to_string(schema_version)); !set) {
            return failed(std::move(set.error()));
        }
        if (auto committed = transaction->commit(); !committed) {
            return failed(std::move(committed.error()));
        }
    }
    return BattleHistory(std::move(*db));
}

// Neither upgrades the layout nor sets a journal mode, so a reader of an older file must ask only
// for columns that file already has. The columns added by step 2 may be absent.
std::expected<BattleHistory, sqlite::Error> BattleHistory::open_for_reading(const std::filesystem::path& path,
                                                                            int wait_ms) {
    auto db = sqlite::Database::open(path, wait_ms, sqlite::Database::Access::read_only);
    if (!db) {
        return failed(std::move(db.error()));
    }
    const auto version = single_integer(*db, "PRAGMA user_version");
    if (!version) {
        return failed(version.error());
    }
    if (*version > schema_version) {
        return failed(sqlite::Error::written_by_newer(*version));
    }
    const auto tables =
        single_integer(*db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                            "('battles', 'battle_players')");
    if (!tables) {
        return failed(tables.error());
    }
    // Counts every entry of the schema, indexes included, so that 0 means a database with nothing
    // in it at all.
    const auto any_table = single_integer(*db, "SELECT count(*) FROM sqlite_master");
    if (!any_table) {
        return failed(any_table.error());
    }
    // every older layout has the columns the readers ask for; an empty file is a history not yet
    // begun, while a database of other tables is none
    if (*any_table == 0 && *version == 0) {
        // The flag ends up as `empty_`, which lets `newest_publisher` and `battles_of` answer with
        // nothing instead of querying tables that do not exist.
        return BattleHistory(std::move(*db), true);
    }
    if (*tables != 2) {
        return failed(sqlite::Error::damaged("its tables are missing"));
    }
    return BattleHistory(std::move(*db));
}

// Stores a capture under its battle key and fills in `met_before`, and `is_author` where it can be
// inferred, on the caller's records. A new key inserts the battle; a known key within the window
// replaces the roster; a known key outside it writes nothing and reports the first capture's time
// in `kept_since`. Everything runs in one transaction, so a failure midway leaves no battle
// without its players.
std::expected<RecordedBattle, sqlite::Error>
BattleHistory::record_battle(const BattleEntry& entry, std::vector<PlayerRecord>& records) {
    auto transaction = sqlite::Transaction::begin(db_);
    if (!transaction) {
        return failed(std::move(transaction.error()));
    }
    const PlayerRecord* author = author_of(records);
    if (author == nullptr) {
        // No record is marked as the author, so accounts that were the author of earlier battles
        // are looked for among the players. A match is marked in the caller's records too, and
        // from then on counts as the author.
        auto earlier = earlier_author(entry, records);
        if (!earlier) {
            return failed(std::move(earlier.error()));
        }
        if (*earlier != nullptr) {
            (*earlier)->is_author = true;
            author = *earlier;
        }
    }
    const auto author_id = author != nullptr ? std::optional<std::int64_t>(author->account_id) : std::nullopt;

    RecordedBattle recorded;
    // The third column is 1 when this capture is at most the window's length later than the stored
    // one, and NULL when either time cannot be read. A capture timed before the stored one gives a
    // negative difference, so it counts as within the window.
    auto find =
        db_.prepare("SELECT id, captured_at, unixepoch(?2) - unixepoch(captured_at) <= ?3 FROM battles "
                    "WHERE battle_key = ?1");
    if (!find) {
        return failed(std::move(find.error()));
    }
    find->bind(1, std::optional<std::string_view>(entry.battle_key))
        .bind(2, std::optional<std::string_view>(entry.captured_at))
        .bind(3, std::optional<std::int64_t>(replace_window_seconds));
    auto found = find->step();
    if (!found) {
        return failed(std::move(found.error()));
    }
    const bool known = *found;
    // a time that does not read as one never counts as within the window
    const bool replace = known && !find->is_null(2) && find->integer(2) != 0;
    if (known) {
        recorded.id = find->integer(0);
        if (!replace) {
            recorded.kept_since = find->text(1);
        }
    }
    // The id and time were taken from the row above; the reset ends this read before the same
    // table is written.
    find->reset();

    // the first capture's time stays, and the author's start counts once the battle has them, from
    // its own author
    static const std::string update = [] {
        // True when no start counts are stored and the stored author is either unknown or this
        // one. With author 7 stored and this capture's author unknown, 7 IS NULL is false, so what
        // is there stays. IS is used instead of = because it also compares NULL with NULL.
        const std::string unset = "author_battles IS NULL AND coalesce(author_account_id, ?5) IS ?5";
        // SQLite evaluates every right-hand side against the row as it was before the update. That
        // is why each `iif` can test `author_battles` although the same statement sets it.
        return "UPDATE battles SET region = ?4, author_battles = iif(" + unset + ", ?6, author_battles), " +
               "author_wins = iif(" + unset + ", ?7, author_wins), author_losses = iif(" + unset +
               ", ?8, author_losses), author_damage_dealt = iif(" + unset + ", ?9, author_damage_dealt), " +
               "author_account_id = coalesce(author_account_id, ?5) WHERE id = ?10";
    }();
    // Both statements number their parameters alike, so one chain of binds serves them. The update
    // leaves ?1 to ?3 unused, which SQLite permits because its highest number is 10; the insert
    // ends at ?9, so ?10 is bound only for a known battle.
    auto write = known ? db_.prepare(update)
                       : db_.prepare("INSERT INTO battles (battle_key, captured_at, publisher, region, "
                                     "author_account_id, author_battles, author_wins, author_losses, "
                                     "author_damage_dealt) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!write) {
        return failed(std::move(write.error()));
    }
    // Skipped for a battle that is kept as it was; its id was already read from the row above.
    if (!recorded.kept_since) {
        write->bind(1, std::optional<std::string_view>(entry.battle_key))
            .bind(2, std::optional<std::string_view>(entry.captured_at))
            .bind(3, std::optional<std::string_view>(publisher_text(entry.publisher)))
            .bind(4, entry.region.empty() ? std::nullopt : std::optional<std::string_view>(entry.region))
            .bind(5, author_id)
            .bind(6, career_count(author, &PlayerRecord::CareerCounts::battles))
            .bind(7, career_count(author, &PlayerRecord::CareerCounts::wins))
            .bind(8, career_count(author, &PlayerRecord::CareerCounts::losses))
            .bind(9, career_count(author, &PlayerRecord::CareerCounts::damage_dealt));
        if (known) {
            write->bind(10, std::optional<std::int64_t>(recorded.id));
        }
        if (auto ran = write->run(); !ran) {
            return failed(std::move(ran.error()));
        }
        // The last rowid belongs to this battle only after an insert; an update does not change
        // it, so a known battle keeps the id read earlier.
        if (!known) {
            recorded.id = db_.last_insert_rowid();
        }
    }
    const std::int64_t battle_id = recorded.id;

    std::vector<std::uint32_t> others;
    for (const auto& record : records) {
        if (!record.is_author.value_or(false)) {
            others.push_back(record.account_id);
        }
    }
    // Counting only battles with a smaller id leaves this one out, and gives the same answer when
    // an old battle is captured again. For a player in battles 3, 7 and 9, recording 9 gives 2,
    // and recapturing 7 gives 1.
    auto met = met_before(others, entry.publisher, battle_id);
    if (!met) {
        return failed(std::move(met.error()));
    }
    for (auto& record : records) {
        const auto it = met->find(record.account_id);
        // without an author one of these records is the author's own, which every battle "meets"
        if (author != nullptr && it != met->end() && it->second > 0 && !record.is_author.value_or(false)) {
            record.met_before = it->second;
        } else {
            // Clears any number the record arrived with, so a stale count is not taken for a fresh
            // one.
            record.met_before.reset();
        }
    }
    if (recorded.kept_since) {
        return recorded; // nothing written: the transaction ends unchanged
    }
    // The roster is replaced whole, so a player missing from the new capture does not linger.
    // Ratings stored for the old roster go with it and stay NULL until `update_tank_figures` is
    // run again.
    if (auto cleared = db_.prepare("DELETE FROM battle_players WHERE battle_id = ?1"); !cleared) {
        return failed(std::move(cleared.error()));
    } else if (auto ran = cleared->bind(1, std::optional<std::int64_t>(battle_id)).run(); !ran) {
        return failed(std::move(ran.error()));
    }
    // OR REPLACE means that an account listed twice in the records keeps its last entry, where a
    // plain insert would break the primary key and fail the whole battle.
    auto insert = db_.prepare(
        "INSERT OR REPLACE INTO battle_players (battle_id, account_id, nickname, clan_tag, team_number, "
        "tank_id, "
        "battles, win_rate, avg_damage, tank_battles, tank_win_rate, tank_avg_damage, is_author) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (!insert) {
        return failed(std::move(insert.error()));
    }
    for (auto& record : records) {
        insert->bind(1, std::optional<std::int64_t>(battle_id))
            .bind(2, std::optional<std::int64_t>(record.account_id))
            .bind(3, as_text(record.nickname))
            .bind(4, as_text(record.clan_tag))
            .bind(5, as_integer(record.team_number))
            .bind(6, as_integer(record.tank_id))
            .bind(7, as_integer(record.battles))
            .bind(8, as_real(record.win_rate))
            .bind(9, as_real(record.avg_damage))
            .bind(10, as_integer(record.tank_battles))
            .bind(11, as_real(record.tank_win_rate))
            .bind(12, as_real(record.tank_avg_damage))
            .bind(13, std::optional<std::int64_t>(record.is_author.value_or(false) ? 1 : 0));
        if (auto ran = insert->run(); !ran) {
            return failed(std::move(ran.error()));
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return failed(std::move(committed.error()));
    }
    return recorded;
}

// Looks for an account in the records that was the author of an earlier battle with the same
// publisher and region. With earlier authors 11 and 22, a roster holding only 11 gives 11; one
// holding both gives null, and so does one listing 11 twice. `region IS ?2` lets battles without a
// region match each other.
std::expected<PlayerRecord*, sqlite::Error>
BattleHistory::earlier_author(const BattleEntry& entry, std::vector<PlayerRecord>& records) {
    auto query = db_.prepare("SELECT DISTINCT author_account_id FROM battles WHERE publisher = ?1 AND "
                             "region IS ?2 AND author_account_id IS NOT NULL");
    if (!query) {
        return failed(std::move(query.error()));
    }
    query->bind(1, std::optional<std::string_view>(publisher_text(entry.publisher)))
        .bind(2, entry.region.empty() ? std::nullopt : std::optional<std::string_view>(entry.region));
    PlayerRecord* found = nullptr;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return failed(std::move(row.error()));
        }
        if (!*row) {
            return found;
        }
        const auto account = static_cast<std::uint32_t>(query->integer(0));
        for (auto& record : records) {
            if (record.account_id != account) {
                continue;
            }
            if (found != nullptr) {
                return nullptr; // two earlier authors in one battle: neither is surely this one's
            }
            // The search goes on after a match, since a later row may name a second earlier author
            // and undo it.
            found = &record;
        }
    }
}

// Adds what the second pass found to a roster that is already stored. The result is the battle's
// id, or empty without an error when no such battle exists, so a caller can tell "nothing to
// update" from a failure.
std::expected<std::optional<std::int64_t>, sqlite::Error>
BattleHistory::update_tank_figures(std::int64_t battle_id, const std::vector<PlayerRecord>& records) {
    auto transaction = sqlite::Transaction::begin(db_);
    if (!transaction) {
        return failed(std::move(transaction.error()));
    }
    auto find = db_.prepare("SELECT count(*) FROM battles WHERE id = ?1");
    if (!find) {
        return failed(std::move(find.error()));
    }
    auto row = find->bind(1, std::optional<std::int64_t>(battle_id)).step();
    if (!row) {
        return failed(std::move(row.error()));
    }
    if (!*row || find->integer(0) == 0) {
        return std::optional<std::int64_t>();
    }
    find->reset();
    // An UPDATE changes only rows that exist: a record whose account is not in the stored roster
    // adds no player. All five columns are overwritten, so a figure missing from a record becomes
    // NULL even if one was stored before.
    auto update = db_.prepare("UPDATE battle_players SET tank_battles = ?3, tank_win_rate = ?4, "
                              "tank_avg_damage = ?5, rating = ?6, tank_rating = ?7 "
                              "WHERE battle_id = ?1 AND account_id = ?2");
    if (!update) {
        return failed(std::move(update.error()));
    }
    for (const auto& record : records) {
        update->bind(1, std::optional<std::int64_t>(battle_id))
            .bind(2, std::optional<std::int64_t>(record.account_id))
            .bind(3, as_integer(record.tank_battles))
            .bind(4, as_real(record.tank_win_rate))
            .bind(5, as_real(record.tank_avg_damage))
            .bind(6, as_integer(record.rating))
            .bind(7, as_integer(record.tank_rating));
        // One failed row ends the method before the commit, so the figures are stored for all the
        // records or for none.
        if (auto ran = update->run(); !ran) {
            return failed(std::move(ran.error()));
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return failed(std::move(committed.error()));
    }
    return std::optional<std::int64_t>(battle_id);
}

// Both columns are always written, so passing no outcome or no damage clears the one stored
// earlier. An id that matches no battle changes no row and still counts as success.
std::expected<void, sqlite::Error> BattleHistory::set_outcome(std::int64_t battle_id,
                                                              std::optional<Outcome> outcome,
                                                              std::optional<std::int64_t> author_damage) {
    auto transaction = sqlite::Transaction::begin(db_);
    if (!transaction) {
        return failed(std::move(transaction.error()));
    }
    auto update = db_.prepare("UPDATE battles SET outcome = ?2, author_battle_damage = ?3 WHERE id = ?1");
    if (!update) {
        return failed(std::move(update.error()));
    }
    update->bind(1, std::optional<std::int64_t>(battle_id))
        .bind(2, outcome ? std::optional<std::string_view>(outcome_text(*outcome)) : std::nullopt)
        .bind(3, author_damage);
    if (auto ran = update->run(); !ran) {
        return failed(std::move(ran.error()));
    }
    return transaction->commit();
}

std::expected<std::optional<PlayerRecord::CareerCounts>, sqlite::Error>
BattleHistory::author_start_counts(std::int64_t battle_id) {
    // Testing `author_battles` is enough for all four columns: `record_battle` fills them together
    // from one career or leaves them all NULL. An unknown battle and one without start counts both
    // give an empty result.
    auto query =
        db_.prepare("SELECT author_battles, author_wins, author_losses, author_damage_dealt FROM battles "
                    "WHERE id = ?1 AND author_battles IS NOT NULL");
    if (!query) {
        return failed(std::move(query.error()));
    }
    auto row = query->bind(1, std::optional<std::int64_t>(battle_id)).step();
    if (!row) {
        return failed(std::move(row.error()));
    }
    if (!*row) {
        return std::optional<PlayerRecord::CareerCounts>();
    }
    return PlayerRecord::CareerCounts{
        static_cast<std::uint64_t>(query->integer(0)), static_cast<std::uint64_t>(query->integer(1)),
        static_cast<std::uint64_t>(query->integer(2)), static_cast<std::uint64_t>(query->integer(3))};
}

std::expected<std::optional<Publisher>, sqlite::Error> BattleHistory::newest_publisher() {
    if (empty_) {
        return std::optional<Publisher>();
    }
    // The newest is the one inserted last, not the one with the latest capture time; capturing a
    // known battle again does not move it up.
    auto query = db_.prepare("SELECT publisher FROM battles ORDER BY id DESC LIMIT 1");
    if (!query) {
        return failed(std::move(query.error()));
    }
    auto row = query->step();
    if (!row) {
        return failed(std::move(row.error()));
    }
    if (*row) {
        const std::string tag = query->text(0);
        // A tag that matches none of the known publishers falls through to the empty result, the
        // same as a history without battles.
        for (const PublisherInfo& info : publishers()) {
            if (info.tag == tag) {
                return std::optional<Publisher>(info.publisher);
            }
        }
    }
    return std::optional<Publisher>();
}

// Reads each battle with its players in one joined query. A battle without stored players does not
// appear, because the join is an inner one. Only the fields selected here are filled in the
// records; nicknames, ratings and average damage stay empty.
std::expected<std::vector<StoredBattle>, sqlite::Error> BattleHistory::battles_of(Publisher publisher) {
    if (empty_) {
        return std::vector<StoredBattle>();
    }
    auto query = db_.prepare(
        "SELECT b.id, b.outcome, p.account_id, p.team_number, p.battles, p.win_rate, p.tank_battles, "
        "p.tank_win_rate, p.is_author FROM battles b JOIN battle_players p ON p.battle_id = b.id "
        "WHERE b.publisher = ?1 ORDER BY b.id, p.account_id");
    if (!query) {
        return failed(std::move(query.error()));
    }
    query->bind(1, std::optional<std::string_view>(publisher_text(publisher)));
    std::vector<StoredBattle> battles;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return failed(std::move(row.error()));
        }
        if (!*row) {
            break;
        }
        const std::int64_t id = query->integer(0);
        // The rows come sorted by battle id, so a change of id starts a new battle. Ids 4, 4, 5
        // make two battles, the first with two players; without the ORDER BY one battle could be
        // split into several.
        if (battles.empty() || battles.back().id != id) {
            StoredBattle battle;
            battle.id = id;
            if (auto text = query->optional_text(1)) {
                battle.outcome = outcome_from_text(*text);
            }
            battles.push_back(std::move(battle));
        }
        PlayerRecord record;
        record.account_id = static_cast<std::uint32_t>(query->integer(2));
        record.team_number = narrowed<std::uint32_t>(query->optional_integer(3));
        record.battles = narrowed<std::uint32_t>(query->optional_integer(4));
        record.win_rate = as_float(query->optional_real(5));
        record.tank_battles = narrowed<std::uint32_t>(query->optional_integer(6));
        record.tank_win_rate = as_float(query->optional_real(7));
        if (query->integer(8) != 0) {
            record.is_author = true;
            battles.back().author_team = record.team_number;
        }
        battles.back().players.push_back(std::move(record));
    }
    return battles;
}

// Counts in how many of the publisher's stored battles each account appears. Accounts never met
// are left out of the map, so a lookup has to handle a missing key. Given `before_id`, only
// battles with a smaller id count; without it, all do.
std::expected<std::map<std::uint32_t, std::uint32_t>, sqlite::Error>
BattleHistory::met_before(const std::vector<std::uint32_t>& accounts, Publisher publisher,
                          std::optional<std::int64_t> before_id) {
    std::map<std::uint32_t, std::uint32_t> counts;
    // one indexed lookup per account: the history's size hardly matters
    auto query = db_.prepare("SELECT count(*) FROM battle_players p JOIN battles b ON b.id = p.battle_id "
                             "WHERE p.account_id = ?1 AND b.publisher = ?2 AND p.battle_id < ?3");
    if (!query) {
        return failed(std::move(query.error()));
    }
    for (const std::uint32_t account : accounts) {
        query->bind(1, std::optional<std::int64_t>(account))
            .bind(2, std::optional<std::string_view>(publisher_text(publisher)))
            .bind(3, std::optional<std::int64_t>(before_id.value_or(INT64_MAX)));
        auto row = query->step();
        if (!row) {
            return failed(std::move(row.error()));
        }
        if (*row && query->integer(0) > 0) {
            counts[account] = static_cast<std::uint32_t>(query->integer(0));
        }
        // The one prepared statement serves all the accounts; it has to be reset before it can be
        // bound and stepped for the next.
        query->reset();
    }
    return counts;
}

namespace {

namespace fs = std::filesystem;

// Appends to the whole file name and keeps the extension: "history.db" with "-wal" becomes
// "history.db-wal", the way SQLite names its journal files.
fs::path with_suffix(const fs::path& path, std::string_view suffix) {
    auto name = path.filename();
    name += fs::path(std::string(suffix));
    return path.parent_path() / name;
}

// The write-ahead log and its shared-memory index. The log can hold committed data not yet in the
// main file, so both have to travel with it. The order here is also the order in which `set_aside`
// moves them.
constexpr std::string_view journal_suffixes[] = {"-wal", "-shm"};

// "<name>.bad", then "<name>.bad-2", ...: the first name that neither a file set aside earlier nor
// its journal files have.
std::optional<fs::path> free_set_aside_name(const fs::path& path) {
    for (int n = 1; n < 10000; ++n) {
        const auto bad = with_suffix(path, n == 1 ? std::string(".bad") : ".bad-" + std::to_string(n));
        std::error_code ec;
        // A name that cannot be checked counts as taken, so an error leads to the next number and
        // not to a file being overwritten.
        bool taken = fs::exists(bad, ec) || ec;
        for (const auto suffix : journal_suffixes) {
            taken = taken || fs::exists(with_suffix(bad, suffix), ec) || ec;
        }
        if (!taken) {
            return bad;
        }
    }
    return std::nullopt;
}

// Renames `from` to `to` unless `to` exists; an error text when the file system refused (a file
// another program holds, under Windows). A missing `from` is nothing to do.
std::optional<std::string> move_without_replacing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) {
        return std::nullopt;
    }
#ifdef _WIN32
    // Without flags, MoveFileExW fails when the target exists, so the check and the move are one
    // step.
    if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) {
        return std::system_category().message(static_cast<int>(::GetLastError()));
    }
#else
    // a link fails when the name is taken, where a rename would replace the file
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
    } else if (errno == EEXIST || fs::exists(to, ec)) {
        // Tested before the rename in the next branch, which is there for file systems that refuse
        // hard links and would overwrite an existing target.
        return std::string("the name is taken");
    } else if (fs::rename(from, to, ec); ec) {
        return ec.message();
    }
#endif
    return std::nullopt;
}

// Moves the file and then its journal files aside; when a journal file will not move, what moved is
// put back, so that no fresh history ever meets an old journal.
std::optional<std::string> set_aside(const fs::path& path, const fs::path& bad) {
    // The main file goes first: if it is refused, nothing has moved yet and there is nothing to
    // undo.
    if (auto refused = move_without_replacing(path, bad)) {
        return refused;
    }
    for (std::size_t i = 0; i < std::size(journal_suffixes); ++i) {
        auto refused = move_without_replacing(with_suffix(path, journal_suffixes[i]),
                                              with_suffix(bad, journal_suffixes[i]));
        if (!refused) {
            continue;
        }
        // Only the journal files before the failed one are put back. If "-shm" is refused, "-wal"
        // returns and then the main file; if "-wal" is refused, only the main file does.
        for (std::size_t back = 0; back < i; ++back) {
            static_cast<void>(move_without_replacing(with_suffix(bad, journal_suffixes[back]),
                                                     with_suffix(path, journal_suffixes[back])));
        }
        // The result of putting things back is dropped: the caller is told the refusal that
        // started it, which is the cause worth reporting.
        static_cast<void>(move_without_replacing(bad, path));
        return refused;
    }
    return std::nullopt;
}

// Whole seconds are written without decimals, others with one: 5000 gives "5" and 1500 gives
// "1.5".
std::string seconds_text(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms % 1000 == 0 ? "%.0f" : "%.1f", ms / 1000.0);
    return text;
}

// The files found written by a newer Kestrova in this process: the history stays off for them, and
// the player hears of it once.
bool first_time_newer(const fs::path& path) {
    // The set is shared by all threads of the process, so the lock covers both the test and the
    // insertion; of two threads with the same path, one gets true. Paths are compared as written,
    // so another spelling of the same file counts as a new one.
    static std::mutex mutex;
    static std::set<fs::path> told;
    const std::lock_guard lock(mutex);
    return told.insert(path).second;
}

} // namespace

// `work` can be called twice, the second time on an empty history, so it must not rely on running
// once or on ids kept from the first call. An error with an empty text means that the player was
// already told and nothing more needs to be shown.
std::expected<void, std::string>
with_history(const std::filesystem::path& path,
             const std::function<std::expected<void, sqlite::Error>(BattleHistory&)>& work,
             const std::function<void(const std::string&)>& tell, int wait_ms) {
    // The history is a local of the lambda, so it is gone before the file is moved. Under Windows
    // a file still held open could refuse the move.
    auto attempt = [&]() -> std::expected<void, sqlite::Error> {
        auto history = BattleHistory::open(path, wait_ms);
        if (!history) {
            return failed(std::move(history.error()));
        }
        return work(*history);
    };
    auto done = attempt();
    if (done) {
        return {};
    }
    const sqlite::Error& error = done.error();
    if (error.newer_layout > 0) {
        if (!first_time_newer(path)) {
            return std::unexpected(std::string());
        }
        return std::unexpected(
            "the battle history " + quoted_path(path) + " was written by a newer Kestrova (layout " +
            std::to_string(error.newer_layout) + "; this one reads up to " + std::to_string(schema_version) +
            "): it is left as it is and the battle history is off for this run");
    }
    // Tested before the unusable case, because a lock held by another program says nothing against
    // the file; moving it away then would cost a good history.
    if (error.busy()) {
        return std::unexpected("the battle history " + quoted_path(path) +
                               " was not updated: another program kept it locked for more than " +
                               seconds_text(wait_ms) + " s (" + error.message +
                               "); the file is left as it is");
    }
    // Any other error is only reported. Nothing but an unusable file justifies starting a new one.
    if (!error.unusable_file()) {
        return std::unexpected("the battle history " + quoted_path(path) +
                               " was not updated: " + error.message);
    }
    const auto bad = free_set_aside_name(path);
    // No free name is treated like a refused move. Past the check below, `bad` therefore has a
    // value and can be dereferenced.
    const auto refused = bad ? set_aside(path, *bad) : std::optional<std::string>("no free name beside it");
    if (refused) {
        return std::unexpected("the battle history " + quoted_path(path) + " cannot be used (" +
                               error.message + ") and cannot be set aside (" + *refused +
                               "): it is left as it is, and nothing is recorded in it");
    }
    tell("the battle history " + quoted_path(path) + " could not be used (" + error.message + "): kept as " +
         quoted_path(*bad) + ", a new one is started");
    // `error` refers into `done`, which this assignment overwrites, so the message that quotes it
    // has to be built before. There is no third attempt: a failure on the new file is returned as
    // text.
    done = attempt();
    if (!done) {
        return std::unexpected("the new battle history " + quoted_path(path) +
                               " was not updated either: " + done.error().message);
    }
    return {};
}

std::expected<BattleHistory, std::string> open_history_to_read(const std::filesystem::path& path,
                                                               int wait_ms) {
    std::error_code ec;
    // Checked first so that a path with no file gives its own message and not a database error. A
    // directory or a failed check ends here too.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::unexpected("no battle history at " + quoted_path(path));
    }
    auto history = BattleHistory::open_for_reading(path, wait_ms);
    if (!history) {
        return std::unexpected(unreadable_history(path, history.error()));
    }
    // The two `expected` types differ in their error, so the history is moved out explicitly into
    // the one returned.
    return std::move(*history);
}

std::string unreadable_history(const std::filesystem::path& path, const sqlite::Error& error) {
    return "the battle history " + quoted_path(path) + " cannot be read: " + error.message;
}

// Whole seconds in UTC, in the form that SQLite's `unixepoch()` reads. `record_battle` depends on
// that when it compares capture times; a text it cannot read would never fall within the replace
// window.
std::string utc_timestamp_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    // Windows takes the result first and the time second, the reverse of the POSIX call below.
    // Both fill a local structure, so no static buffer is shared between threads.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace kestrova::core
