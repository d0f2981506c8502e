#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "history/author_career.h"
#include "history/battle_history.h"
#include "history/history_export.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using kestrova::test::TempFolder;

PlayerRecord player(std::uint32_t account, std::uint32_t team, bool author = false) {
    PlayerRecord record;
    record.account_id = account;
    record.nickname = "P" + std::to_string(account);
    record.team_number = team;
    record.battles = 1000 + account % 100;
    record.win_rate = 50.0f;
    record.avg_damage = 1200.0f;
    if (author) {
        record.is_author = true;
        record.career = PlayerRecord::CareerCounts{1000, 520, 470, 1200000};
    }
    return record;
}

// A battle of the author (account 1) with `others`: the first half in the author's team.
std::vector<PlayerRecord> roster(const std::vector<std::uint32_t>& others) {
    std::vector<PlayerRecord> records{player(1, 1, true)};
    for (std::size_t i = 0; i < others.size(); ++i) {
        records.push_back(player(others[i], i < others.size() / 2 ? 1 : 2));
    }
    return records;
}

// Reads the file with SQLite itself, apart from the code under test.
std::int64_t count_rows(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    const auto name = file.u8string();
    EXPECT_EQ(
        sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    // a writer closing its connection checkpoints the journal, which holds others off for a moment
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    } else {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

class History : public ::testing::Test {
protected:
    // Records one battle the way an export does and returns the records as they went into the file.
    std::vector<PlayerRecord> record(const std::string& key, std::vector<PlayerRecord> records,
                                     Publisher publisher = Publisher::Wargaming,
                                     const std::string& region = "eu") {
        const auto done = try_record(key, records, publisher, region);
        EXPECT_TRUE(done) << (done ? "" : done.error());
        return records;
    }

    // The same, for a test that expects the history to refuse; `captured_at` and `wait_ms` are the
    // clock and the lock wait the test chooses.
    std::expected<void, std::string> try_record(const std::string& key, std::vector<PlayerRecord>& records,
                                                Publisher publisher = Publisher::Wargaming,
                                                const std::string& region = "eu",
                                                const std::string& captured_at = utc_timestamp_now(),
                                                int wait_ms = history_wait_ms) {
        const BattleEntry entry{key, captured_at, publisher, region, &records};
        return with_history(
            path_,
            [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
                auto recorded = history.record_battle(entry, records);
                if (!recorded) {
                    return std::unexpected(recorded.error());
                }
                last_id_ = recorded->id;
                kept_since_ = recorded->kept_since;
                return {};
            },
            [&](const std::string& line) { notices_.push_back(line); }, wait_ms);
    }

    static std::optional<std::uint32_t> met(const std::vector<PlayerRecord>& records, std::uint32_t account) {
        for (const auto& r : records) {
            if (r.account_id == account) {
                return r.met_before;
            }
        }
        ADD_FAILURE() << "no account " << account;
        return std::nullopt;
    }

    const TempFolder dir_{std::string("history-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const fs::path path_ = dir_ / "history.sqlite";
    std::int64_t last_id_ = 0;
    std::optional<std::string> kept_since_;
    std::vector<std::string> notices_;
};

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A connection of its own that holds the file's write lock, as a second program would.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        const auto name = file.u8string();
        EXPECT_EQ(sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "BEGIN IMMEDIATE; INSERT INTO battles (battle_key, captured_at, publisher) "
                               "VALUES ('held', 't', 'wg')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(History, OneBattleIsOneRowHoweverOftenItIsExported) {
    record("wg/eu/arena:7", roster({11, 12, 21, 22}));
    const std::int64_t first = last_id_;
    // the roster retry sees one more player and newer figures: the same battle, its rows replaced;
    // the author's counts at the start are the first export's
    auto again = roster({11, 12, 13, 21, 22});
    again[1].battles = 5555;
    again[0].career = PlayerRecord::CareerCounts{1001, 521, 470, 1201000};
    record("wg/eu/arena:7", again, Publisher::Wargaming, "na");
    EXPECT_EQ(last_id_, first);
    record("wg/eu/arena:8", roster({31, 32}));
    EXPECT_NE(last_id_, first);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 2);
    EXPECT_EQ(
        count_rows(path_, "SELECT count(*) FROM battle_players WHERE battle_id = " + std::to_string(first)),
        6);
    EXPECT_EQ(count_rows(path_, "SELECT battles FROM battle_players WHERE account_id = 11"), 5555);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles WHERE region = 'na' AND author_account_id = 1 "
                                "AND author_battles = 1000 AND author_wins = 520 AND author_losses = 470 AND "
                                "author_damage_dealt = 1200000 AND publisher = 'wg'"),
              1);
    // a later look with fewer players leaves no rows of those it no longer has
    record("wg/eu/arena:7", roster({11, 21}));
    EXPECT_EQ(
        count_rows(path_, "SELECT count(*) FROM battle_players WHERE battle_id = " + std::to_string(first)),
        3);
    // what every reader relies on: WAL, and the index by account
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM pragma_index_list('battle_players') AS i, "
                                "pragma_index_info(i.name) AS c WHERE c.name = 'account_id' AND c.seqno = 0"),
              1);
    EXPECT_TRUE(notices_.empty());
}

TEST_F(History, MetBeforeCountsEarlierBattlesOfThePublisherWithOrAgainst) {
    auto first = record("a", roster({11, 12, 21, 22}));
    EXPECT_EQ(met(first, 11), std::nullopt); // nobody is met in the first battle
    record("b", roster({11, 21, 40, 41}));   // 11 with, 21 against: both count
    record("lesta", roster({11, 12}), Publisher::Lesta);
    auto third = record("c", roster({11, 12, 21, 50}));
    EXPECT_EQ(met(third, 11), 2u);
    EXPECT_EQ(met(third, 12), 1u); // the Lesta battle is another service's account 12
    EXPECT_EQ(met(third, 21), 2u);
    EXPECT_EQ(met(third, 50), std::nullopt);
    EXPECT_EQ(met(third, 1), std::nullopt); // the author never meets themselves
    // exporting the second battle again counts only what came before it
    auto second_again = record("b", roster({11, 21, 40, 41}));
    EXPECT_EQ(met(second_again, 11), 1u);
    EXPECT_EQ(met(second_again, 40), std::nullopt);
}

TEST_F(History, ALaterExportReplacesTheRowsOnlyWithinFifteenMinutesOfTheFirstCapture) {
    const struct {
        const char* later; // the later export's time; the first was at 10:00:00
        bool replaced;
    } cases[] = {
        {"2027-01-04T10:01:00Z", true}, // the roster retry
        {"2027-01-04T10:15:00Z", true},
        {"2027-01-04T10:15:01Z", false},
        {"2027-01-05T09:00:00Z", false}, // the recording exported again the next day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later);
        fs::remove(path_);
        const std::string key = "wg/eu/arena:7";
        auto first = roster({11, 12, 21, 22});
        ASSERT_TRUE(try_record("earlier " + key, first));
        ASSERT_TRUE(try_record(key, first, Publisher::Wargaming, "eu", "2027-01-04T10:00:00Z"));
        const std::int64_t id = last_id_;
        auto later = roster({11, 21});
        later[1].battles = 7777;
        ASSERT_TRUE(try_record(key, later, Publisher::Wargaming, "eu", c.later));
        EXPECT_EQ(last_id_, id);
        const std::string rows =
            "SELECT count(*) FROM battle_players WHERE battle_id = " + std::to_string(id);
        EXPECT_EQ(count_rows(path_, rows), c.replaced ? 3 : 5);
        EXPECT_EQ(count_rows(path_, rows + " AND battles = 7777"), c.replaced ? 1 : 0);
        EXPECT_EQ(kept_since_,
                  c.replaced ? std::nullopt : std::optional<std::string>("2027-01-04T10:00:00Z"));
        EXPECT_EQ(met(later, 11), 1u); // the players file still shows who was met before
    }
}

TEST_F(History, WithoutAMarkedAuthorTheAuthorOfEarlierBattlesIsTaken) {
    record("a", roster({11, 12, 21}));
    auto other_author = roster({31, 32});
    other_author[0].account_id = 2;
    record("b", other_author);
    const struct {
        const char* what;
        std::vector<std::uint32_t> accounts; // nobody marked, as from a recording that names nobody of them
        std::optional<std::uint32_t> author;
    } cases[] = {
        {"one earlier author on the roster", {1, 11, 22}, 1},
        {"two of them", {1, 2, 11}, std::nullopt},
        {"none of them", {40, 11, 21}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlayerRecord> unmarked;
        for (const std::uint32_t account : c.accounts) {
            unmarked.push_back(player(account, unmarked.size() < 2 ? 1 : 2));
            unmarked.back().career = PlayerRecord::CareerCounts{3000 + account, 1500, 1400, 4000000};
        }
        const auto records = record(c.what, unmarked);
        const std::string battle =
            "SELECT count(*) FROM battles WHERE battle_key = '" + std::string(c.what) + "'";
        for (const auto& r : records) {
            EXPECT_EQ(r.is_author.value_or(false), r.account_id == c.author) << r.account_id;
        }
        if (c.author) {
            EXPECT_EQ(met(records, 11), 1u);
            EXPECT_EQ(met(records, *c.author), std::nullopt);
            EXPECT_EQ(count_rows(path_, battle + " AND author_account_id = 1 AND author_battles = 3001"), 1);
        } else {
            // one of them is the author, whom every battle meets: nobody's count can be told
            for (const auto& r : records) {
                EXPECT_EQ(r.met_before, std::nullopt) << r.account_id;
            }
            EXPECT_EQ(count_rows(path_, battle + " AND author_account_id IS NULL AND author_battles IS NULL"),
                      1);
        }
    }
}

TEST_F(History, ADamagedFileIsSetAsideUnderANameOfItsOwnAndANewOneStarted) {
    const struct {
        const char* name;
        void (*spoil)(const fs::path&);
        const char* set_aside_as;
    } cases[] = {
        {"not a database",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(8192, 'x');
             std::ofstream(fs::path(p) += "-shm", std::ios::binary) << "the damaged file's journal";
         },
         "history.sqlite.bad"},
        {"header damaged",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(0);
             f << "SQLite format 9";
         },
         "history.sqlite.bad-2"},
        {"empty tables of a later layout",
         [](const fs::path& p) {
             fs::remove(p);
             sqlite3* db = nullptr;
             const auto name = p.u8string();
             sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db);
             sqlite3_exec(db, "PRAGMA user_version = 2; CREATE TABLE other (x);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "history.sqlite.bad-4"}, // bad-3 has a journal file of something else, below
    };
    // a name taken by something else set aside ("-shm" alone) is skipped too
    std::ofstream(dir_ / "history.sqlite.bad-3-shm") << "taken";
    std::map<fs::path, std::string> set_aside;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices_.clear();
        record("earlier", roster({11}));
        c.spoil(path_);
        const std::string spoiled = bytes_of(path_);
        const auto records = record("x", roster({11, 12}));
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_NE(notices_[0].find(c.set_aside_as), std::string::npos) << notices_[0];
        set_aside[dir_ / c.set_aside_as] = spoiled;
        for (const auto& [file, bytes] : set_aside) {
            EXPECT_TRUE(bytes_of(file) == bytes) << file; // every file set aside earlier is still whole
        }
        EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 1);
        EXPECT_EQ(met(records, 11), std::nullopt); // the fresh history knows nothing earlier
        record("y", roster({11}));
        EXPECT_EQ(notices_.size(), 1u); // set aside once, not at every write
    }
    EXPECT_EQ(bytes_of(dir_ / "history.sqlite.bad-shm"), "the damaged file's journal"); // it went with it
    EXPECT_EQ(bytes_of(dir_ / "history.sqlite.bad-3-shm"), "taken");
}

TEST_F(History, AFileAnotherProgramHoldsIsLeftAsItIsAndTheBattleIsNotRecorded) {
    record("earlier", roster({11}));
    {
        const LockHolder holder(path_);
        const std::string before = bytes_of(path_);
        auto records = roster({11, 12});
        const auto done = try_record("x", records, Publisher::Wargaming, "eu", utc_timestamp_now(), 200);
        ASSERT_FALSE(done);
        EXPECT_NE(done.error().find("another program kept it locked for more than 0.2 s"), std::string::npos)
            << done.error();
        EXPECT_NE(done.error().find("left as it is"), std::string::npos) << done.error();
        EXPECT_TRUE(bytes_of(path_) == before);
        EXPECT_TRUE(notices_.empty());
    }
    EXPECT_FALSE(fs::exists(dir_ / "history.sqlite.bad"));
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 1);
    record("after", roster({11}));
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 2);
}

TEST_F(History, AFileOfANewerLayoutIsLeftUntouchedAndTheHistoryIsOff) {
    {
        sqlite3* db = nullptr;
        const auto name = path_.u8string();
        ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE battles (x); INSERT INTO battles VALUES ('kept'); PRAGMA "
                               "user_version = 3;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = bytes_of(path_);
    auto records = roster({11, 12});
    const auto first = try_record("x", records);
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().find("layout 3"), std::string::npos) << first.error();
    const auto second = try_record("y", records);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), ""); // the player has heard of it once
    EXPECT_TRUE(bytes_of(path_) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
        << "no journal, nothing set aside";
    EXPECT_TRUE(notices_.empty());
}

#ifdef _WIN32
TEST_F(History, ADamagedFileAnotherProgramHoldsIsLeftWhereItIs) {
    std::ofstream(path_, std::ios::binary) << std::string(8192, 'x');
    // as SQLite itself and most programs open a file: without delete sharing, so it cannot be renamed
    const HANDLE held = ::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto records = roster({11});
    const auto done = try_record("x", records);
    ::CloseHandle(held);
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find("cannot be set aside"), std::string::npos) << done.error();
    EXPECT_TRUE(bytes_of(path_) == std::string(8192, 'x'));
    EXPECT_FALSE(fs::exists(dir_ / "history.sqlite.bad"));
    EXPECT_TRUE(notices_.empty());
}
#endif

TEST_F(History, ReadingNeverCreatesOrChangesTheFile) {
    EXPECT_FALSE(BattleHistory::open_for_reading(path_));
    EXPECT_FALSE(fs::exists(path_));
    std::ofstream(path_, std::ios::binary).close();
    auto empty = BattleHistory::open_for_reading(path_);
    ASSERT_TRUE(empty) << empty.error().message;
    const auto none = empty->battles_of(Publisher::Wargaming);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(History, AFileOfTheFirstLayoutIsMigratedInPlaceLosingNothing) {
    // the first layout, exactly as the first Kestrova with a history wrote it
    {
        sqlite3* db = nullptr;
        const auto name = path_.u8string();
        ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE battles (id INTEGER PRIMARY KEY, battle_key TEXT NOT NULL UNIQUE, captured_at TEXT NOT NULL,
  publisher TEXT NOT NULL, region TEXT, author_account_id INTEGER,
  outcome TEXT CHECK (outcome IS NULL OR outcome IN ('win', 'loss', 'draw')), author_battles INTEGER,
  author_wins INTEGER, author_losses INTEGER, author_damage_dealt INTEGER);
CREATE TABLE battle_players (battle_id INTEGER NOT NULL REFERENCES battles(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL, nickname TEXT, clan_tag TEXT, team_number INTEGER, tank_id INTEGER,
  battles INTEGER, win_rate REAL, avg_damage REAL, tank_battles INTEGER, tank_win_rate REAL,
  tank_avg_damage REAL, is_author INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (battle_id, account_id))
  WITHOUT ROWID;
CREATE INDEX battle_players_account ON battle_players(account_id);
INSERT INTO battles VALUES (1, 'wg/eu/arena:5', '2026-12-01T10:00:00Z', 'wg', 'eu', 1, 'win', 1000, 520,
  470, 1200000);
INSERT INTO battle_players VALUES (1, 1, 'P1', NULL, 1, 100, 1000, 52.0, 1200.0, NULL, NULL, NULL, 1);
INSERT INTO battle_players VALUES (1, 11, 'P11', 'CLAN', 2, 200, 4000, 55.5, 1500.0, 30, 60.0, 1700.0, 0);
PRAGMA user_version = 1;
)sql",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const auto records = record("wg/eu/arena:6", roster({11, 12}));
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(met(records, 11), 1u); // the battle of the old layout still counts
    EXPECT_EQ(count_rows(path_, "PRAGMA user_version"), 2);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles WHERE id = 1 AND outcome = 'win' AND "
                                "author_wins = 520 AND author_battle_damage IS NULL"),
              1);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battle_players WHERE battle_id = 1 AND account_id = 11 "
                                "AND clan_tag = 'CLAN' AND tank_battles = 30 AND rating IS NULL AND "
                                "tank_rating IS NULL"),
              1);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM expected_tanks"), 0);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM expected_accounts"), 0);
}

TEST(HistoryRules, OutcomesAreToldOnlyWhenTheCountsTellTheBattlesApart) {
    using C = PlayerRecord::CareerCounts;
    const C before{100, 50, 45, 100000};
    const struct {
        std::uint64_t battles; // between the two counts, as the session counted them
        C after;
        std::optional<Outcome> outcome;
    } cases[] = {
        {1, {101, 51, 45, 101500}, Outcome::win},
        {1, {101, 50, 46, 100300}, Outcome::loss},
        {1, {101, 50, 45, 100800}, Outcome::draw},
        {1, {100, 50, 45, 100000}, std::nullopt}, // the service has not counted it yet
        {1, {102, 51, 46, 102000}, std::nullopt}, // two battles: which was this one is unknown
        {1, {101, 51, 46, 101000}, std::nullopt}, // a win and a loss in one battle: a service's slip
        // two battles that began at the same counts
        {2, {102, 52, 45, 103000}, Outcome::win},
        {2, {102, 50, 47, 101000}, Outcome::loss},
        {2, {102, 50, 45, 101000}, Outcome::draw},
        {2, {102, 51, 46, 102000}, std::nullopt}, // a win and a loss: which was which is unknown
        {2, {102, 51, 45, 102000}, std::nullopt}, // a win and a draw
        {2, {101, 51, 45, 101000}, std::nullopt}, // one of the two counted so far
        {2, {103, 53, 45, 104000}, std::nullopt}, // a third battle among them
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome_between(before, c.after, c.battles), c.outcome)
            << c.battles << " battles to " << c.after.battles << " " << c.after.wins << " " << c.after.losses;
    }
}

TEST(HistoryRules, SessionFiguresAreTheCountsNowMinusThoseAtTheFirstBattle) {
    const auto figures = session_figures({100, 50, 45, 100000}, {103, 52, 46, 104000});
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->battles, 3u);
    EXPECT_EQ(figures->wins, 2u);
    EXPECT_NEAR(figures->win_percent, 66.6667, 1e-4);
    EXPECT_NEAR(figures->avg_damage, 1333.3333, 1e-4);
    // a draw is a battle of the session, not a win
    const auto draw = session_figures({100, 50, 45, 100000}, {101, 50, 45, 100900});
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->battles, 1u);
    EXPECT_EQ(draw->wins, 0u);
    EXPECT_EQ(draw->win_percent, 0.0);
    EXPECT_FALSE(session_figures({100, 50, 45, 100000}, {100, 50, 45, 100000})); // nothing played yet
    EXPECT_FALSE(session_figures({100, 50, 45, 100000}, {99, 50, 45, 100000}));  // another account's counts
}

TEST(HistoryRules, TheBattleKeyPrefersTheArenaNumber) {
    const auto records = roster({12, 11});
    const auto region = std::string("eu");
    EXPECT_EQ(battle_key(Publisher::Wargaming, region, {42, "me"}, "folder@1", records), "wg/eu/arena:42");
    EXPECT_EQ(battle_key(Publisher::Lesta, "", {std::nullopt, "me"}, "folder@1", records),
              "lesta//caller:folder@1");
    EXPECT_EQ(battle_key(Publisher::Wargaming, region, {std::nullopt, "me"}, "", records),
              "wg/eu/roster:me,1,11,12");
}

constexpr const char* writer_variable = "KESTROVA_TEST_HISTORY_WRITER";
// the writer dies while it writes battle 5, after that battle's seventh player row
constexpr int whole_battles = 5;
constexpr int rows_per_battle = 14;
constexpr int rows_before_death = whole_battles * rows_per_battle + 7;

// Ends the writer without warning, as a power cut would, in the middle of its SQLite work.
[[noreturn]] void die_now() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    ::raise(SIGKILL);
#endif
    std::abort();
}

// Every connection of the writer counts the player rows it starts to write and dies at a chosen
// one: a battle cut short always at the same row, whatever the machine's speed. (The update hook
// would be simpler, but SQLite does not call it for tables without row ids.)
int watch_rows(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void*, void*, void* text) {
            static int rows = 0;
            const std::string_view sql(static_cast<const char*>(text));
            if (sql.starts_with("INSERT") && sql.find("battle_players") != std::string_view::npos &&
                ++rows == rows_before_death) {
                die_now();
            }
            return 0;
        },
        nullptr);
    return SQLITE_OK;
}

// This program started again with writer_variable naming a history: it writes battles of 14 players
// into it, one connection each, until it dies in the middle of one, before any test runs.
const bool started_as_writer = [] {
    const char* path = std::getenv(writer_variable);
    if (path == nullptr) {
        return false;
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch_rows));
    std::vector<std::uint32_t> others;
    for (std::uint32_t i = 0; i < rows_per_battle - 1; ++i) {
        others.push_back(100 + i);
    }
    for (int battle = 0;; ++battle) {
        auto records = roster(others);
        const BattleEntry entry{"k" + std::to_string(battle), "t", Publisher::Wargaming, "eu", &records};
        if (auto history = BattleHistory::open(path)) {
            static_cast<void>(history->record_battle(entry, records));
        }
    }
}();

// The writer as a process of its own, killed without warning: what a power cut or the end of a
// Kestrova closed mid-write leaves.
class WriterProcess {
public:
    explicit WriterProcess(const fs::path& history) {
        const kestrova::test::ScopedEnv target(writer_variable, history.string());
#ifdef _WIN32
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                    nullptr, &startup, &process_) != FALSE;
        if (started_) {
            ::CloseHandle(process_.hThread);
        }
#else
        char name[] = "writer";
        char list[] = "--gtest_list_tests";
        char* argv[] = {name, list, nullptr};
        started_ = posix_spawn(&pid_, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0;
#endif
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    ~WriterProcess() {
        kill();
    }

    bool started() const {
        return started_;
    }
    // Waits up to a minute for the writer to end by itself; false when it is still writing.
    bool wait_for_end() {
        for (int i = 0; i < 1200; ++i) {
#ifdef _WIN32
            if (::WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) {
                DWORD code = 0;
                return ::GetExitCodeProcess(process_.hProcess, &code) && code == 9;
            }
#else
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                started_ = false;
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
        }
        return false;
    }
    void kill() {
        if (!started_) {
            return;
        }
        started_ = false;
#ifdef _WIN32
        ::TerminateProcess(process_.hProcess, 9);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
#else
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
#endif
    }

private:
    bool started_ = false;
#ifdef _WIN32
    PROCESS_INFORMATION process_{};
#else
    pid_t pid_ = 0;
#endif
};

// A writer killed mid-write leaves a whole file in which every battle is either all there or not
// there at all.
TEST_F(History, AWriterKilledMidWriteLosesAtMostThatBattle) {
    record("before", roster({11, 12}));
    {
        WriterProcess writer(path_);
        ASSERT_TRUE(writer.started());
        EXPECT_TRUE(writer.wait_for_end()) << "the writer did not die mid-write";
    }
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
              0);
    EXPECT_EQ(count_rows(path_,
                         "SELECT count(*) FROM battles b WHERE (SELECT count(*) FROM battle_players p "
                         "WHERE p.battle_id = b.id) <> CASE b.battle_key WHEN 'before' THEN 3 ELSE 14 END"),
              0);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 1 + whole_battles);
    // and the next export goes on with it
    record("after", roster({11}));
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 2 + whole_battles);
}

} // namespace
