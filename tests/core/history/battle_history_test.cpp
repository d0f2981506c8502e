#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
        const BattleEntry entry{key, utc_timestamp_now(), publisher, region, &records};
        const auto done = with_history(
            path_,
            [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
                auto id = history.record_battle(entry, records);
                if (!id) {
                    return std::unexpected(id.error());
                }
                last_id_ = *id;
                return {};
            },
            [&](const std::string& line) { notices_.push_back(line); });
        EXPECT_TRUE(done) << (done ? "" : done.error());
        return records;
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
    std::vector<std::string> notices_;
};

TEST_F(History, OneBattleIsOneRowHoweverOftenItIsExported) {
    record("wg/eu/arena:7", roster({11, 12, 21, 22}));
    const std::int64_t first = last_id_;
    // the roster retry sees one more player and newer figures: the same battle, its rows replaced
    auto again = roster({11, 12, 13, 21, 22});
    again[1].battles = 5555;
    record("wg/eu/arena:7", again, Publisher::Wargaming, "na");
    EXPECT_EQ(last_id_, first);
    record("wg/eu/arena:8", roster({31, 32}));
    EXPECT_NE(last_id_, first);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 2);
    EXPECT_EQ(
        count_rows(path_, "SELECT count(*) FROM battle_players WHERE battle_id = " + std::to_string(first)),
        6);
    EXPECT_EQ(count_rows(path_, "SELECT battles FROM battle_players WHERE account_id = 11"), 5555);
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles WHERE region = 'na' AND "
                                "author_account_id = 1 AND author_losses = 470 AND publisher = 'wg'"),
              1);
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

TEST_F(History, AFileThatCannotServeIsSetAsideOnceAndANewOneStarted) {
    const struct {
        const char* name;
        void (*spoil)(const fs::path&);
    } cases[] = {
        {"not a database",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(8192, 'x');
         }},
        {"newer layout",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             const auto name = p.u8string();
             sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db);
             sqlite3_exec(db, "PRAGMA user_version = 99; CREATE TABLE battles (x);", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"header damaged",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(0);
             f << "SQLite format 9";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices_.clear();
        fs::remove(path_);
        fs::remove(dir_ / "history.sqlite.bad");
        record("earlier", roster({11}));
        c.spoil(path_);
        const auto records = record("x", roster({11, 12}));
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_NE(notices_[0].find("history.sqlite.bad"), std::string::npos) << notices_[0];
        EXPECT_TRUE(fs::exists(dir_ / "history.sqlite.bad"));
        EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), 1);
        EXPECT_EQ(met(records, 11), std::nullopt); // the fresh history knows nothing earlier
        record("y", roster({11}));
        EXPECT_EQ(notices_.size(), 1u); // set aside once, not at every write
    }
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

// This program started again with writer_variable naming a history: it writes battles of 14 players
// into it until it is killed, before any test runs.
const bool started_as_writer = [] {
    const char* path = std::getenv(writer_variable);
    if (path == nullptr) {
        return false;
    }
    std::vector<std::uint32_t> others;
    for (std::uint32_t i = 0; i < 13; ++i) {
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

// A writer killed at any moment leaves a whole file in which every battle is either all there or
// not there at all.
TEST_F(History, AWriterKilledMidWriteLosesAtMostThatBattle) {
    record("before", roster({11, 12}));
    WriterProcess writer(path_);
    ASSERT_TRUE(writer.started());
    // until the writer has written a few battles (a slow start under an emulator), then at once
    for (int i = 0; i < 200 && count_rows(path_, "SELECT count(*) FROM battles") < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(37));
    writer.kill();
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
              0);
    const auto battles = count_rows(path_, "SELECT count(*) FROM battles");
    EXPECT_GT(battles, 2) << "the writer did not get going";
    EXPECT_EQ(count_rows(path_,
                         "SELECT count(*) FROM battles b WHERE (SELECT count(*) FROM battle_players p "
                         "WHERE p.battle_id = b.id) <> CASE b.battle_key WHEN 'before' THEN 3 ELSE 14 END"),
              0);
    // and the next export goes on with it
    record("after", roster({11}));
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(count_rows(path_, "SELECT count(*) FROM battles"), battles + 1);
}

} // namespace
