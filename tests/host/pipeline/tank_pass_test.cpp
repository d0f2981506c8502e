#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "../capture/capture_test_support.h"
#include "eventually.h"
#include "pipeline/capture_steps.h"
#include "pipeline/run_state.h"
#include "pipeline/tank_pass_thread.h"
#include "settings/settings.h"
#include "stats_server.h"
#include "test_data_folder.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::eventually;
using test::ScopedEnv;

// A pass that the test lets finish, file by file, and the file the test says is shown.
class Passes {
public:
    // Plays the pass: it notes the file as started, then sleeps with the mutex given up until
    // release() has named that file, and only then notes it as done. Entries stay in released_ for
    // good, so a release made before the pass starts still counts and the wait returns at once. It
    // must run on another thread than the test's, which could otherwise never reach release().
    void run(const std::wstring& file) {
        std::unique_lock lock(mutex_);
        started_.push_back(file);
        changed_.notify_all();
        changed_.wait(lock, [&] { return std::ranges::count(released_, file) > 0; });
        done_.push_back(file);
    }
    bool is_current(const std::wstring& file) {
        const std::lock_guard lock(mutex_);
        return file == current_;
    }
    void show(const std::wstring& file) {
        const std::lock_guard lock(mutex_);
        current_ = file;
    }
    void release(const std::wstring& file) {
        const std::lock_guard lock(mutex_);
        released_.push_back(file);
        changed_.notify_all();
    }
    // Hands out a copy made under the lock, so the test can poll the list while the worker thread
    // adds to it.
    std::vector<std::wstring> started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<std::wstring> done() {
        const std::lock_guard lock(mutex_);
        return done_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::wstring current_;
    std::vector<std::wstring> started_, released_, done_;
};

// A late request for an older battle's file never pushes out the shown battle's, and a waiting pass
// whose file stopped being shown is dropped.
TEST(TankPassThread, RunsOnlyThePassOfTheFileShown) {
    Passes passes;
    {
        // Both callbacks refer to passes, so the thread is declared after it and in an inner
        // block. It is gone before passes is destroyed and before the final list is compared.
        pipeline::TankPassThread thread(
            [&](const std::wstring& file, ClientKind, std::int64_t) { passes.run(file); },
            [&](const std::wstring& file) { return passes.is_current(file); });
        passes.show(L"a");
        thread.request(L"a", ClientKind::steam_or_wargaming);
        ASSERT_TRUE(eventually([&] { return passes.started().size() == 1; }));

        passes.show(L"b");
        // The pass of a is still blocked here, so both requests arrive while the thread is busy.
        // Only b is shown by then: the later request for a must neither replace it nor run, and
        // the second pass to start has to be b.
        thread.request(L"b", ClientKind::steam_or_wargaming);
        thread.request(L"a",
                       ClientKind::steam_or_wargaming); // a roster retry of the first battle, returning late
        passes.release(L"a");
        ASSERT_TRUE(eventually([&] { return passes.started().size() == 2; }));
        EXPECT_EQ(passes.started().back(), L"b");
        passes.release(L"b");

        passes.show(L"c");
        thread.request(L"c", ClientKind::steam_or_wargaming);
        ASSERT_TRUE(eventually([&] { return passes.started().size() == 3; }));
        thread.request(L"c", ClientKind::steam_or_wargaming); // the whole roster's file, after the first pass
        passes.show(L"d");                                    // a later capture publishes before it runs
        // The second request for c is still waiting when c is released, and d is shown by now. If
        // that request ran, it would finish at once, since c stays released, and c would stand
        // twice in the final list.
        passes.release(L"c");
        ASSERT_TRUE(eventually([&] { return passes.done().size() == 3; }));
        // Released before it is requested, so this pass runs through without stopping, and waiting
        // for four finished passes is enough.
        passes.release(L"d");
        thread.request(L"d", ClientKind::steam_or_wargaming);
        ASSERT_TRUE(eventually([&] { return passes.done().size() == 4; }));
    }
    EXPECT_EQ(passes.done(), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
}

// The players file as it is before the pass: one player with career figures and the tank's id, but
// no figures for that tank.
const std::string career = R"([
  {"account_id": 7, "nickname": "p7", "team_number": 1, "battles": 100, "win_rate": 50.0,
   "avg_damage": 1000.0, "tank_id": 101}
]
)";

// The host's pass against a service that takes a second to answer, with the players file changed
// while it waits, as the battle's end, a later capture or a roster retry would change it.
TEST(TankPass, LeavesAFileThatChangedDuringItAsItIs) {
    const fs::path data = test::process_data_folder();
    const test::TempFolder dir{"tank-pass"};
    const std::wstring other = (dir.path() / L"players_2.json").wstring();
    const std::string fuller = R"([{"account_id": 7, "nickname": "p7", "team_number": 2}])";
    const struct {
        const char* name;
        const char* display_fields; // config.json's
        // done while the pass waits for its answer
        void (*meanwhile)(pipeline::RunState&, const std::wstring& file, const std::wstring& other,
                          const std::string& fuller);
        // Whether the pass must send a request at all. The display fields decide it: in
        // 111111011000 the seventh, tenth, eleventh and twelfth flags are off, so nothing shown
        // needs the answer, while 111111011010 turns the eleventh on and the request is due.
        bool asked;
        std::optional<std::string> after; // the file's text afterwards; nothing: gone
        // Looked at before `after`, so the rows that are true here leave `after` empty without
        // meaning that the file is gone.
        bool completed;                   // ...or with the tank figures added to the career file
    } cases[] = {
        {"undisturbed", "1111111", [](auto&, auto&, auto&, auto&) {}, true, {}, true},
        {"deleted at the battle's end", "1111111",
         [](pipeline::RunState&, const std::wstring& file, const std::wstring&, const std::string&) {
             ASSERT_TRUE(::DeleteFileW(file.c_str()));
         },
         true, std::nullopt, false},
        {"a later capture published", "1111111",
         [](pipeline::RunState& state, const std::wstring&, const std::wstring& other, const std::string&) {
             state.set_last_players_file(other);
         },
         true, career, false},
        {"a roster retry put a fuller roster in its place", "1111111",
         [](pipeline::RunState&, const std::wstring& file, const std::wstring&, const std::string& fuller) {
             test::write_bytes(file, fuller);
         },
         true, fuller, false},
        {"every column of the pass hidden", "111111011000", [](auto&, auto&, auto&, auto&) {}, false, career,
         false},
        {"only the rating shown", "111111011010", [](auto&, auto&, auto&, auto&) {}, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts its own server in the same folder and counts requests from zero, so
        // what the previous server left there is removed first.
        fs::remove_all(dir.path() / "server", ignored);
        const test::StatsServer server(
            dir,
            json{{"paths",
                  {{"/wotb/tanks/stats/",
                    {{{"delay", 1.0},
                      {"tanks",
                       {{"7",
                         {{"tank_id", 101}, {"battles", 11}, {"wins", 5}, {"damage_dealt", 5500}}}}}}}}}}});
        const ScopedEnv host("KESTROVA_WG_API_HOST_EU", server.base_url());
        const ScopedEnv region("KESTROVA_WG_REGION", std::nullopt);
        const ScopedEnv ids("KESTROVA_WG_APPLICATION_IDS", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1");
        // The temporary stream closes at the end of the statement, so the settings are completely
        // written before the pass starts.
        std::ofstream(data / "config.json") << json{{"display_fields", c.display_fields}}.dump();
        const std::wstring file = (dir.path() / L"players_1.json").wstring();
        test::write_bytes(file, career);
        pipeline::RunState state;
        state.set_last_players_file(file);

        // Runs beside the test so that the file can change while the answer is pending. The lambda
        // refers to locals of this loop, and a thread that is still joinable when destroyed ends
        // the process, so no ASSERT may return between here and the join. The ASSERT in a case's
        // own lambda only leaves that lambda.
        std::thread pass([&] { add_tank_statistics(state, file, ClientKind::steam_or_wargaming); });
        // The limit lies below the server's delay of one second: a request is noticed while its
        // answer is still out, and the change made next falls inside the wait. A pass that asks
        // nothing uses up the full 800 ms and gives false.
        const bool asked =
            eventually([&] { return !server.requests().empty(); }, std::chrono::milliseconds(800));
        if (asked) {
            c.meanwhile(state, file, other, fuller);
        }
        pass.join();

        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(server.requests().size(), c.asked ? 1u : 0u);
        if (c.completed) {
            const std::string text = test::read_bytes(file);
            // 5 wins in 11 battles are 45.4545... percent. The search stops after four decimals,
            // so further digits in the file would not matter.
            EXPECT_NE(text.find("\"tank_win_rate\": 45.4545"), std::string::npos) << text;
        } else if (c.after) {
            EXPECT_EQ(test::read_bytes(file), *c.after);
        } else {
            EXPECT_FALSE(fs::exists(file)) << "the pass brought the file back";
        }
        // the completed file goes when it is not put in place
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
        // The file may already be gone, as in the case that deletes it, so the result does not
        // matter.
        fs::remove(file, ignored);
    }
    fs::remove(data / "config.json");
}

// The history's players of a battle that have tank figures.
int players_with_tank_figures(const std::wstring& history, std::int64_t battle_id) {
    // Gives -1 when the database can't be opened or the query fails, so a broken history satisfies
    // neither the check for 0 nor the one for more than 0.
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open16(history.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "SELECT COUNT(*) FROM battle_players WHERE battle_id = ? AND tank_battles IS NOT "
                "NULL AND tank_win_rate IS NOT NULL",
                -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, battle_id);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                count = sqlite3_column_int(statement, 0);
            }
        }
        // Also reached when the prepare failed. The statement is null then, and SQLite defines
        // finalizing null as doing nothing.
        sqlite3_finalize(statement);
    }
    // Needed after a failed open too, because SQLite usually hands back a handle even then.
    sqlite3_close(db);
    return count;
}

// A captured battle in the history, then its tank pass: the figures the pass put in the players
// file reach the battle's rows, and the file in place holds them too.
TEST(TankPass, RecordsTheFiguresOfThePlacedFileInTheHistory) {
    const fs::path data = test::process_data_folder();
    const test::TempFolder dir{"tank-pass"};
    json accounts = json::object();
    json tanks = json::object();
    // Covers the account ids 5001 to 5018 and 6001 to 6018, so the server has career and tank
    // figures ready for 36 players.
    for (const int first : {5001, 6001}) {
        for (int id = first; id < first + 18; ++id) {
            accounts[std::to_string(id)] = {
                {"statistics",
                 {{"all", {{"battles", 2000}, {"wins", 1000}, {"losses", 950}, {"damage_dealt", 2400000}}}}}};
            // the garage names the battle's tank (513 in every session recording)
            tanks[std::to_string(id)] = {
                {"tank_id", 513}, {"battles", 11}, {"wins", 5}, {"damage_dealt", 5500}};
        }
    }
    const test::StatsServer server(dir, json{{"paths",
                                              {{"/wotb/account/info/", {{{"accounts", accounts}}}},
                                               {"/wotb/tanks/stats/", {{{"tanks", tanks}}}}}}});
    const ScopedEnv host("KESTROVA_WG_API_HOST_EU", server.base_url());
    const ScopedEnv region("KESTROVA_WG_REGION", "eu");
    const ScopedEnv ids("KESTROVA_WG_APPLICATION_IDS", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1");
    const ScopedEnv tank_lists("KESTROVA_TANKS_DB_BASE", "");
    std::ofstream(data / "config.json") << json{{"display_fields", "1111111"}}.dump();
    const std::wstring recording = (fs::path(KESTROVA_TEST_DATA) / "core" / "session_1.wotreplay").wstring();
    const std::wstring file = (dir.path() / L"players_1.json").wstring();

    // The export has to come first: it writes the players file that the pass completes, and its
    // battle id leads the pass to the rows in the history. Without either the rest proves nothing,
    // hence the ASSERTs.
    const ExportOutcome exported = export_recording(recording, file, ClientKind::steam_or_wargaming,
                                                    dir.path() / L"recording_Tester.wotbreplay");
    ASSERT_TRUE(exported.succeeded());
    ASSERT_GT(exported.battle_id, 0);
    // Shows that the battle's rows have no tank figures yet, so those counted after the pass come
    // from it. A count of 0 rather than -1 also shows that the query works on this history.
    EXPECT_EQ(players_with_tank_figures(history_path(), exported.battle_id), 0);
    pipeline::RunState state;
    // The pass completes only the file that the state names as the last one, so this has to be set
    // before the call.
    state.set_last_players_file(file);
    // Called directly, since nothing has to happen during the wait here. The battle id is what the
    // earlier test leaves out.
    add_tank_statistics(state, file, ClientKind::steam_or_wargaming, exported.battle_id);

    EXPECT_NE(test::read_bytes(file).find("\"tank_win_rate\": 45.4545"), std::string::npos);
    EXPECT_GT(players_with_tank_figures(history_path(), exported.battle_id), 0);
    fs::remove(data / "config.json");
    fs::remove(history_path());
}

} // namespace
} // namespace kestrova
