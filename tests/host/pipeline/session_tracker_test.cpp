#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <vector>

#include <kestrova/core.h>

#include "../test_data_folder.h"
#include "l10n/localization.h"
#include "pipeline/session_tracker.h"
#include "stats_server.h"
#include "stored_outcome.h"
#include "test_env.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using pipeline::SessionTiming;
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

const json start = career(1000, 520, 470, 1500000);

// The host's log lines (the console's voice) without their time stamps.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream input(test::process_data_folder() / "log.txt", std::ios::binary);
    for (std::string line; std::getline(input, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line.size() > 11 ? line.substr(11) : line);
    }
    return lines;
}

// A scripted service (the author's counts in the order given), a history, and the results a
// tracker tells.
class SessionTracker : public ::testing::Test {
protected:
    SessionTracker() { build_text_table(Language::english); }

    // A server of its own folder each time: a folder holds one server's port and requests.
    void serve(const json& steps) {
        host_.reset();
        server_.reset();
        server_dir_.emplace("session-server-" + std::to_string(++servers_));
        server_.emplace(*server_dir_, json{{"paths", {{"/wotb/account/info/", steps}}}});
        host_.emplace("KESTROVA_WG_API_HOST_EU", server_->base_url());
    }

    // Exports session battle `number` into the history as a capture does: its request takes the
    // next answer of the script.
    std::int64_t export_battle(int number) {
        const std::wstring recording =
            (fs::path(KESTROVA_TEST_DATA) / "core" / ("session_" + std::to_string(number) + ".wotreplay"))
                .wstring();
        const std::wstring players = (dir_ / (L"players_" + std::to_wstring(number) + L".json")).wstring();
        core_history_result recorded{};
        EXPECT_EQ(
            core_export_players_to_history(reinterpret_cast<const char16_t*>(recording.c_str()),
                                           reinterpret_cast<const char16_t*>(players.c_str()), 0,
                                           reinterpret_cast<const char16_t*>(history_.wstring().c_str()),
                                           nullptr, nullptr, &recorded),
            0);
        EXPECT_GT(recorded.battle_id, 0);
        return recorded.battle_id;
    }

    pipeline::SessionBattle battle(std::int64_t id, const std::wstring& region = L"eu") const {
        return {id, author, 0, region, history_.wstring()};
    }

    pipeline::SessionTracker tracker(SessionTiming timing) {
        return pipeline::SessionTracker(
            [this](const core_session& session) {
                const std::lock_guard lock(mutex_);
                results_.push_back(session);
                told_.notify_all();
            },
            timing);
    }

    bool wait_for_results(std::size_t count) {
        std::unique_lock lock(mutex_);
        return told_.wait_for(lock, 20s, [&] { return results_.size() >= count; });
    }

    std::vector<core_session> results() {
        const std::lock_guard lock(mutex_);
        return results_;
    }

    // The tracker's requests for the author's counts (an export asks for the whole roster), by the
    // server's clock in seconds.
    std::vector<double> career_requests() const {
        std::vector<double> times;
        for (const json& request : server_->requests()) {
            if (request["account_ids"] == json::array({std::to_string(author)})) {
                times.push_back(request["time"].get<double>());
            }
        }
        return times;
    }

    const TempFolder dir_{std::string("session-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path history_ = dir_ / "history.sqlite";
    const ScopedEnv region_{"KESTROVA_WG_REGION", "eu"};
    const ScopedEnv ids_{"KESTROVA_WG_APPLICATION_IDS", std::string(32, 'a')};
    const ScopedEnv tanks_{"KESTROVA_TANKS_DB_BASE", ""};
    int servers_ = 0;
    std::optional<TempFolder> server_dir_;
    std::optional<StatsServer> server_;
    std::optional<ScopedEnv> host_;
    std::mutex mutex_;
    std::condition_variable told_;
    std::vector<core_session> results_;
};

// Three battles, each captured and ended before the next: each export asks once, then the tracker
// asks until the author's battles grow (the first answer after each battle still has the old
// counts). A win, a draw, then a battle whose counts grow by two (another battle came between): no
// outcome for it, but the session's figures still count both.
TEST_F(SessionTracker, FollowsEachBattleToItsOutcomeAndTellsTheSessionSoFar) {
    const json after_win = career(1001, 521, 470, 1502000);
    const json after_draw = career(1002, 521, 470, 1503000);
    const json after_two = career(1004, 522, 471, 1509000);
    serve(json::array({
        {{"times", 2}, {"accounts", accounts(start)}},      // export 1, first poll
        {{"times", 2}, {"accounts", accounts(after_win)}},  // second poll, export 2
        {{"times", 1}, {"accounts", accounts(after_win)}},  // first poll
        {{"times", 2}, {"accounts", accounts(after_draw)}}, // second poll, export 3
        {{"accounts", accounts(after_two)}},                // its polls
    }));
    auto session = tracker({50ms, 20s});
    std::vector<std::int64_t> ids;
    for (int number = 1; number <= 3; ++number) {
        ids.push_back(export_battle(number));
        session.battle_captured(battle(ids.back()));
        session.battle_ended();
        ASSERT_TRUE(wait_for_results(static_cast<std::size_t>(number))) << "no result for battle " << number;
    }
    EXPECT_EQ(kestrova::test::stored_outcome(history_, ids[0]), "win 2000");
    EXPECT_EQ(kestrova::test::stored_outcome(history_, ids[1]), "draw 1000");
    EXPECT_EQ(kestrova::test::stored_outcome(history_, ids[2]), "- -");
    const auto told = results();
    EXPECT_EQ(pipeline::session_text(told[0]), L"Session: 1 battle, 1 win (100.0 %), 2000 avg damage");
    EXPECT_EQ(pipeline::session_text(told[1]), L"Session: 2 battles, 1 win (50.0 %), 1500 avg damage");
    EXPECT_EQ(pipeline::session_text(told[2]), L"Session: 4 battles, 2 wins (50.0 %), 2250 avg damage");
    EXPECT_EQ(session.figures()->battles, 4u);
}

// The second battle began before the service counted the first: both start at the same counts, and
// the counts that show one battle more cannot say which. Only both results together tell them, and
// only when they are the same; the session's figures follow the counts to the end either way.
TEST_F(SessionTracker, BattlesThatBeganAtTheSameCountsGetAnOutcomeOnlyWhenBothEndedAlike) {
    const struct {
        json after_first;
        json after_both;
        std::string outcomes;
        std::wstring last_line;
    } cases[] = {
        {career(1001, 521, 470, 1502000), career(1002, 521, 471, 1503000), "- -",
         L"Session: 2 battles, 1 win (50.0 %), 1500 avg damage"},
        {career(1001, 521, 470, 1502000), career(1002, 522, 470, 1505000), "win -",
         L"Session: 2 battles, 2 wins (100.0 %), 2500 avg damage"},
        {career(1001, 520, 471, 1501000), career(1002, 520, 472, 1502000), "loss -",
         L"Session: 2 battles, 0 wins (0.0 %), 1000 avg damage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcomes);
        results_.clear();
        history_ = dir_ / ("history-" + std::to_string(&c - cases) + ".sqlite");
        serve(json::array({
            {{"times", 3}, {"accounts", accounts(start)}}, // both exports, the first poll
            {{"times", 1}, {"accounts", accounts(c.after_first)}},
            {{"accounts", accounts(c.after_both)}},
        }));
        const std::int64_t first = export_battle(1);
        const std::int64_t second = export_battle(2);
        {
            auto session = tracker({300ms, 20s});
            session.battle_captured(battle(first));
            session.battle_ended();
            session.battle_captured(battle(second));
            session.battle_ended();
            ASSERT_TRUE(wait_for_results(2));
            std::this_thread::sleep_for(900ms); // three more periods: nothing is left to ask for
        }
        EXPECT_EQ(kestrova::test::stored_outcome(history_, first), c.outcomes);
        EXPECT_EQ(kestrova::test::stored_outcome(history_, second), c.outcomes);
        EXPECT_EQ(pipeline::session_text(results().back()), c.last_line);
        EXPECT_EQ(career_requests().size(), 3u);
    }
}

// Counts that never move: the newest battle alone is asked for, once a period at most, until the
// patience after its end runs out; the older battle it ended is not asked for beside it.
TEST_F(SessionTracker, RequestsFollowOnlyTheNewestBattleOncePerPeriodUntilThePatienceRunsOut) {
    serve(json::array({{{"accounts", accounts(start)}}}));
    const std::int64_t first = export_battle(1);
    const std::int64_t second = export_battle(2);
    constexpr auto period = 400ms;
    constexpr auto patience = 1600ms;
    auto session = tracker({period, patience});
    session.battle_captured(battle(first));
    session.battle_ended();
    const auto asked_once = std::chrono::steady_clock::now() + 10s;
    while (career_requests().empty() && std::chrono::steady_clock::now() < asked_once) {
        std::this_thread::sleep_for(10ms);
    }
    session.battle_captured(battle(second));
    session.battle_ended();
    std::this_thread::sleep_for(patience + 3 * period);
    const std::vector<double> asked = career_requests();
    ASSERT_GE(asked.size(), 2u);
    // the first battle's request, then at most one per period in the patience of the second
    EXPECT_LE(asked.size(), 1u + patience / period + 1);
    for (std::size_t i = 1; i < asked.size(); ++i) {
        EXPECT_GE(asked[i] - asked[i - 1], 0.36) << "requests " << i - 1 << " and " << i;
    }
    std::this_thread::sleep_for(2 * period);
    EXPECT_EQ(career_requests().size(), asked.size()) << "asked on after the patience";
    EXPECT_FALSE(session.figures());
}

// The next battle began before the service counted the one that ended: once the counts show the
// ended one, what is left waits for the next battle's end, and nothing more is asked for till then.
TEST_F(SessionTracker, ABattleCountedWhileTheNextIsPlayedIsNotAskedForAgain) {
    serve(json::array({
        {{"times", 3}, {"accounts", accounts(start)}}, // both exports, the first poll
        {{"accounts", accounts(career(1001, 521, 470, 1502000))}},
    }));
    const std::int64_t first = export_battle(1);
    const std::int64_t second = export_battle(2);
    auto session = tracker({300ms, 20s});
    session.battle_captured(battle(first));
    session.battle_ended();
    session.battle_captured(battle(second));
    ASSERT_TRUE(wait_for_results(1));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(career_requests().size(), 2u);
    EXPECT_EQ(kestrova::test::stored_outcome(history_, first),
              "- -"); // which of the two was counted is not known
    EXPECT_EQ(pipeline::session_text(results().back()),
              L"Session: 1 battle, 1 win (100.0 %), 2000 avg damage");
}

// An end with no capture since the last one, or of a battle already settled, follows nothing.
TEST_F(SessionTracker, ABattleEndedWithoutARecordedCaptureAsksNothing) {
    serve(json::array({
        {{"times", 2}, {"accounts", accounts(start)}}, // the export, the first poll
        {{"accounts", accounts(career(1001, 521, 470, 1502000))}},
    }));
    const std::int64_t id = export_battle(1);
    auto session = tracker({50ms, 20s});
    session.battle_ended();
    std::this_thread::sleep_for(250ms);
    EXPECT_TRUE(career_requests().empty());
    session.battle_captured(battle(id));
    session.battle_ended();
    ASSERT_TRUE(wait_for_results(1));
    const std::size_t asked = career_requests().size();
    EXPECT_EQ(asked, 2u);
    session.battle_ended();
    session.battle_ended();
    session.battle_captured(battle(id)); // a late capture of the settled battle
    session.battle_ended();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(career_requests().size(), asked);
    EXPECT_EQ(results().size(), 1u);
}

// A battle of another account (here the same id in another region) starts a session of its own:
// its figures are not that account's counts minus the first one's.
TEST_F(SessionTracker, ABattleOfAnotherAccountStartsANewSession) {
    serve(json::array({
        {{"times", 1}, {"accounts", accounts(start)}},                           // export 1
        {{"times", 2}, {"accounts", accounts(career(1001, 521, 470, 1502000))}}, // export 2, a poll
        {{"accounts", accounts(career(1002, 521, 471, 1503000))}},               // its polls
    }));
    const std::int64_t first = export_battle(1);
    const std::int64_t second = export_battle(2);
    const std::size_t log_start = log_lines().size();
    auto session = tracker({50ms, 20s});
    session.battle_captured(battle(first));
    session.battle_ended();
    ASSERT_TRUE(wait_for_results(1));
    session.battle_captured(battle(second, L"na"));
    session.battle_ended();
    ASSERT_TRUE(wait_for_results(2));
    EXPECT_EQ(pipeline::session_text(results().back()),
              L"Session: 1 battle, 0 wins (0.0 %), 1000 avg damage");
    EXPECT_EQ(kestrova::test::stored_outcome(history_, second), "loss 1000");
    auto lines = log_lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(log_start));
    EXPECT_EQ(
        std::ranges::count(lines, "A battle of another account (5001, Wargaming na): a new session starts"),
        1);
}

} // namespace
} // namespace kestrova
