#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <vector>

#include <kestrova/core.h>

#include "l10n/localization.h"
#include "pipeline/session_tracker.h"
#include "stats_server.h"
#include "test_env.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ScopedEnv;
using test::StatsServer;
using test::TempFolder;

constexpr std::uint32_t author = 5001;

json career(std::uint64_t battles, std::uint64_t wins, std::uint64_t losses, std::uint64_t damage) {
    return {
        {"statistics",
         {{"all", {{"battles", battles}, {"wins", wins}, {"losses", losses}, {"damage_dealt", damage}}}}}};
}

// Everyone of the session's recordings with figures, and the author's counts as given.
json accounts(const json& author_counts) {
    json all = json::object();
    for (std::uint32_t id = 5002; id <= 5017; ++id) {
        all[std::to_string(id)] = career(2000, 1000, 950, 2400000);
    }
    for (std::uint32_t id = 6001; id <= 6018; ++id) {
        all[std::to_string(id)] = career(3000, 1450, 1500, 3300000);
    }
    all[std::to_string(author)] = author_counts;
    return all;
}

std::string outcome_of(const fs::path& history, std::int64_t battle_id) {
    sqlite3* db = nullptr;
    const auto name = history.u8string();
    sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    std::string outcome = "(none)";
    if (sqlite3_prepare_v2(db, "SELECT outcome FROM battles WHERE id = ?", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, battle_id);
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
            outcome = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return outcome;
}

// Three battles of a session against the scripted service: each export asks once, then the
// tracker asks until the author's battles grow (the first answer after each battle still has the
// old counts). Win, loss, then a battle whose counts grow by two (another battle came between):
// no outcome for it, but the session's figures still count both.
TEST(SessionTracker, FollowsEachBattleToItsOutcomeAndTellsTheSessionSoFar) {
    build_text_table(Language::english);
    const TempFolder dir{"session"};
    const json start = career(1000, 520, 470, 1500000);
    const json after_win = career(1001, 521, 470, 1502000);
    const json after_loss = career(1002, 521, 471, 1503000);
    const json after_two = career(1004, 522, 472, 1509000);
    const json steps = json::array({
        {{"times", 2}, {"accounts", accounts(start)}},      // export 1, first poll
        {{"times", 2}, {"accounts", accounts(after_win)}},  // second poll, export 2
        {{"times", 1}, {"accounts", accounts(after_win)}},  // first poll
        {{"times", 2}, {"accounts", accounts(after_loss)}}, // second poll, export 3
        {{"accounts", accounts(after_two)}},                // its polls
    });
    const StatsServer server(dir, json{{"paths", {{"/wotb/account/info/", steps}}}});
    const ScopedEnv host("KESTROVA_WG_API_HOST_EU", server.base_url());
    const ScopedEnv region("KESTROVA_WG_REGION", "eu");
    const ScopedEnv ids("KESTROVA_WG_APPLICATION_IDS", std::string(32, 'a'));
    const ScopedEnv tanks("KESTROVA_TANKS_DB_BASE", "");
    const ScopedEnv appdata("LOCALAPPDATA", dir.path().string());
    const std::wstring history = (dir / L"history.sqlite").wstring();

    std::mutex mutex;
    std::condition_variable told;
    std::vector<core_session> results;
    pipeline::SessionTracker tracker(
        [&](const core_session& session) {
            const std::lock_guard lock(mutex);
            results.push_back(session);
            told.notify_all();
        },
        {std::chrono::milliseconds(50), std::chrono::seconds(20)});

    std::vector<std::int64_t> battle_ids;
    for (int number = 1; number <= 3; ++number) {
        const std::wstring recording =
            (fs::path(KESTROVA_TEST_DATA) / "core" / ("session_" + std::to_string(number) + ".wotreplay"))
                .wstring();
        const std::wstring players = (dir / (L"players_" + std::to_wstring(number) + L".json")).wstring();
        core_history_result recorded{};
        ASSERT_EQ(core_export_players_to_history(reinterpret_cast<const char16_t*>(recording.c_str()),
                                                 reinterpret_cast<const char16_t*>(players.c_str()), 0,
                                                 reinterpret_cast<const char16_t*>(history.c_str()), nullptr,
                                                 nullptr, &recorded),
                  0);
        ASSERT_GT(recorded.battle_id, 0);
        battle_ids.push_back(recorded.battle_id);
        tracker.battle_captured({recorded.battle_id, author, 0, history});
        tracker.battle_ended();
        std::unique_lock lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return results.size() == static_cast<std::size_t>(number); }))
            << "no result for battle " << number;
    }
    EXPECT_EQ(outcome_of(dir / "history.sqlite", battle_ids[0]), "win");
    EXPECT_EQ(outcome_of(dir / "history.sqlite", battle_ids[1]), "loss");
    EXPECT_EQ(outcome_of(dir / "history.sqlite", battle_ids[2]), "(none)");
    const core_session last = results.back();
    EXPECT_EQ(last.battles, 4u);
    EXPECT_EQ(last.wins, 2u);
    EXPECT_EQ(pipeline::session_text(results[0]), L"Session: 1 battle, 1 win (100.0 %), 2000 avg damage");
    EXPECT_EQ(pipeline::session_text(results[1]), L"Session: 2 battles, 1 win (50.0 %), 1500 avg damage");
    EXPECT_EQ(pipeline::session_text(last), L"Session: 4 battles, 2 wins (50.0 %), 2250 avg damage");
    EXPECT_EQ(tracker.figures()->battles, 4u);
}

TEST(SessionTracker, ABattleEndedWithoutARecordedCaptureAsksNothing) {
    pipeline::SessionTracker tracker({}, {std::chrono::milliseconds(10), std::chrono::milliseconds(100)});
    tracker.battle_ended();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(tracker.figures());
}

} // namespace
} // namespace kestrova
