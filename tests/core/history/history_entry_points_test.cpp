/*
 * Drives the exported C functions from a recorded battle to its stored outcome: a recording is
 * exported to a players file and a history database, the author's career is fetched, and
 * differences between two careers settle battles and give session figures. Win chances and the
 * history page are then computed from those files. A local stats server supplies the career
 * figures, and environment variables direct the library to it. Its answers change with the number
 * of requests, so the order of exports and fetches within a test matters.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>

#include <kestrova/core.h>

#include "stats_server.h"
#include "stored_outcome.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrova::test::read_file;
using kestrova::test::ScopedEnv;
using kestrova::test::StatsServer;
using kestrova::test::TempFolder;
using nlohmann::json;

constexpr std::uint32_t author = 5001;

fs::path fixture(const std::string& name) {
    return fs::path(KESTROVA_TEST_DATA) / "core" / name;
}

// Builds one account's answer with the counts nested under statistics.all, the path by which the
// career request names its fields.
json career(std::uint64_t battles, std::uint64_t wins, std::uint64_t losses, std::uint64_t damage) {
    return {
        {"statistics",
         {{"all", {{"battles", battles}, {"wins", wins}, {"losses", losses}, {"damage_dealt", damage}}}}}};
}

// Every account of the session's recordings with figures; the author's career after `played` of them.
json accounts(int played) {
    json all = json::object();
    // The figures vary with the last two digits of the id, so players differ in win rate: 5002
    // gets 2000 + 2 * 37 = 2074 battles and 1000 + 2 * 23 = 1046 wins.
    for (std::uint32_t id = 5002; id <= 5017; ++id) {
        all[std::to_string(id)] = career(2000 + id % 100 * 37, 1000 + id % 100 * 23, 950, 2400000);
    }
    // Here the wins stay fixed while battles fall as the id rises, from 2959 for 6001 to 2262 for
    // 6018, so the win rate climbs along the range.
    for (std::uint32_t id = 6001; id <= 6018; ++id) {
        all[std::to_string(id)] = career(3000 - id % 100 * 41, 1450, 1500, 3300000);
    }
    // Each battle played adds one battle, one win and 2000 damage and leaves losses at 470, so a
    // career taken at 0 and one taken at 1 differ by exactly one win.
    all[std::to_string(author)] = career(1000 + played, 520 + played, 470, 1500000 + 2000 * played);
    return all;
}

// Members are built in the order they are declared and destroyed in reverse. The folder must
// therefore precede the paths made from it, and the server must precede the variable that holds
// its address; moving one of them up would read an unbuilt member.
class HistoryEntryPoints : public ::testing::Test {
protected:
    std::u16string text(const fs::path& path) const { return path.u16string(); }

    // Exports session battle `number` as the host would, into the test's history.
    core_history_result export_battle(int number, const fs::path& players) {
        // Both strings are kept in locals because the call receives raw pointers into them, which
        // must stay valid until it returns.
        const auto recording = text(fixture("session_" + std::to_string(number) + ".wotreplay"));
        const auto out = text(players);
        core_export_cause cause{};
        core_history_result result{};
        // A failed expectation does not stop the test here, so the result is returned either way
        // and callers check its status or battle id themselves.
        EXPECT_EQ(core_export_players_to_history(recording.c_str(), out.c_str(), 0, history_.c_str(), nullptr,
                                                 &cause, &result),
                  0);
        return result;
    }

    // Turns the array in the players file into an object keyed by account id as text, so tests can
    // look a player up without relying on the file's order. If an id came twice, the later record
    // would replace the earlier one.
    json players_of(const fs::path& players) const {
        json by_id = json::object();
        for (const auto& record : json::parse(read_file(players))) {
            by_id[std::to_string(record["account_id"].get<std::uint32_t>())] = record;
        }
        return by_id;
    }

    // The running test's name is part of the folder's name, which keeps the histories of different
    // tests apart.
    const TempFolder dir_{std::string("history-entry-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const ScopedEnv local_app_data_{"LOCALAPPDATA", dir_.path().string()};
    const std::u16string history_ = (dir_ / "history.sqlite").u16string();
    const TempFolder server_dir_{"history-entry-server"};
    // The first entry carries a count of two and the author's career before the battle, the second
    // the career one win later. Adding an export or a fetch to a test can change which of them a
    // later call sees.
    const StatsServer server_{
        server_dir_, json{{"paths",
                           {{"/wotb/account/info/",
                             {{{"times", 2}, {"accounts", accounts(0)}}, {{"accounts", accounts(1)}}}}}}}};
    const ScopedEnv wg_host_{"KESTROVA_WG_API_HOST_EU", server_.base_url()};
    const ScopedEnv region_{"KESTROVA_WG_REGION", "eu"};
    const ScopedEnv wg_ids_{"KESTROVA_WG_APPLICATION_IDS", std::string(32, 'a')};
    const ScopedEnv tanks_{"KESTROVA_TANKS_DB_BASE", ""};
};

TEST_F(HistoryEntryPoints, ABattleIsRecordedOnceAndItsPlayersAreMetAgainLater) {
    const auto first = export_battle(1, dir_ / "players_1.json");
    EXPECT_EQ(first.status, 0);
    EXPECT_GT(first.battle_id, 0);
    // the roster retry of the same battle: the same row
    EXPECT_EQ(export_battle(1, dir_ / "players_1b.json").battle_id, first.battle_id);
    const auto second = export_battle(2, dir_ / "players_2.json");
    EXPECT_NE(second.battle_id, first.battle_id);
    // The object is const, and reading a missing key of a const json object with [] is not
    // allowed, so the ids indexed below must be in the roster.
    const json players = players_of(dir_ / "players_2.json");
    // The first battle was exported twice, yet this count is 1: meetings follow recorded battles,
    // not export calls.
    EXPECT_EQ(players["5002"]["met_before"], 1);
    EXPECT_EQ(players["6001"]["met_before"], 1);
    // A player not met before has no such key at all, rather than a zero.
    EXPECT_FALSE(players["5008"].contains("met_before"));
    EXPECT_FALSE(players[std::to_string(author)].contains("met_before"));

    // the author's counts at the first battle's start, then after it: a win, and the session so far
    core_career at_start{};
    ASSERT_EQ(core_battle_start_career(history_.c_str(), first.battle_id, &at_start), 0);
    EXPECT_EQ(at_start.battles, 1000u);
    EXPECT_EQ(at_start.losses, 470u);
    core_career now{};
    // The fetch has to come after the exports, because the server's later answer is the one that
    // holds the extra win.
    ASSERT_EQ(core_fetch_career(author, 0, &now, nullptr), 0);
    EXPECT_EQ(now.battles, 1001u);
    // Battles go from 1000 to 1001 and wins from 520 to 521 with losses unchanged, so the one
    // battle between the counts was a win.
    EXPECT_EQ(core_settle_battle(history_.c_str(), first.battle_id, &at_start, &now), CORE_OUTCOME_WIN);
    core_session session{};
    ASSERT_EQ(core_session_figures(&at_start, &now, &session), 0);
    EXPECT_EQ(session.battles, 1u);
    EXPECT_EQ(session.wins, 1u);
    EXPECT_DOUBLE_EQ(session.avg_damage, 2000.0);
    // Equal counts before and after mean no battle was counted yet: the outcome stays unknown, and
    // the session call returns 1 instead of figures.
    const core_career unchanged = at_start;
    EXPECT_EQ(core_settle_battle(history_.c_str(), second.battle_id, &unchanged, &unchanged),
              CORE_OUTCOME_UNKNOWN);
    EXPECT_EQ(core_session_figures(&at_start, &unchanged, &session), 1);

    // the career request asks for the four counts only
    const auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    // This takes the last request the server received, so no call that contacts it may be put
    // between the career fetch and this line.
    const std::string target = requests.back()["target"].get<std::string>();
    for (const char* field : {"statistics.all.battles", "statistics.all.wins", "statistics.all.losses",
                              "statistics.all.damage_dealt"}) {
        EXPECT_NE(target.find(field), std::string::npos) << target;
    }
}

// A battle settled on its own keeps its outcome and its own damage; battles that share their start
// counts get an outcome only when they all ended alike, and no damage, which cannot be split.
TEST_F(HistoryEntryPoints, SettlingStoresOnlyWhatTheCountsTellApart) {
    const std::int64_t first = export_battle(1, dir_ / "players_1.json").battle_id;
    const std::int64_t pair[] = {export_battle(2, dir_ / "players_2.json").battle_id,
                                 export_battle(3, dir_ / "players_3.json").battle_id};
    const core_career start{1000, 520, 470, 1500000};
    // One more battle and win than the start, and 1502400 - 1500000 = 2400 damage, which is the
    // figure stored for the battle.
    const core_career after_win{1001, 521, 470, 1502400};
    EXPECT_EQ(core_settle_battle(history_.c_str(), first, &start, &after_win), CORE_OUTCOME_WIN);
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), first), "win 2400");

    // Two battles more than after_win, one won and one lost: the counts cannot say which battle
    // was which, so neither row gets an outcome.
    const core_career win_and_loss{1003, 522, 471, 1505000};
    EXPECT_EQ(core_settle_battles(history_.c_str(), pair, 2, &after_win, &win_and_loss),
              CORE_OUTCOME_UNKNOWN);
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), pair[0]), "- -");
    // Just one battle has been counted for a pair of two, so the single loss cannot be assigned to
    // either.
    const core_career one_counted{1002, 521, 471, 1503000};
    EXPECT_EQ(core_settle_battles(history_.c_str(), pair, 2, &after_win, &one_counted), CORE_OUTCOME_UNKNOWN);
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), pair[1]), "- -");
    // Two battles and two losses more, so both were lost. The 2600 damage between the counts
    // belongs to the pair together, hence the dash. The undecided calls above left the rows open,
    // which lets this one still settle them.
    const core_career two_losses{1003, 521, 472, 1505000};
    EXPECT_EQ(core_settle_battles(history_.c_str(), pair, 2, &after_win, &two_losses), CORE_OUTCOME_LOSS);
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), pair[0]), "loss -");
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), pair[1]), "loss -");
    EXPECT_EQ(kestrova::test::stored_outcome(fs::path(history_), first), "win 2400");
    // An empty list of battles is refused as a bad argument, which differs from an unknown
    // outcome.
    EXPECT_EQ(core_settle_battles(history_.c_str(), pair, 0, &after_win, &two_losses), -1);
}

TEST_F(HistoryEntryPoints, TheWinChanceOfBothSidesAddsUpAndKStaysAtOneOnAShortHistory) {
    export_battle(1, dir_ / "players.json");
    const auto players = text(dir_ / "players.json");
    double one = 0, two = 0;
    ASSERT_EQ(core_win_chance(players.c_str(), 1, 1.0, &one), 0);
    ASSERT_EQ(core_win_chance(players.c_str(), 2, 1.0, &two), 0);
    EXPECT_NEAR(one + two, 100.0, 1e-9);
    // Two even chances would also add up to 100, so this makes sure the players' figures really
    // had an effect.
    EXPECT_NE(one, 50.0);
    EXPECT_EQ(core_win_chance(players.c_str(), 3, 1.0, &one), -1);
    double k = 0;
    // Starting from -1 shows that the call itself writes the 0.
    int32_t fitted_on = -1;
    ASSERT_EQ(core_win_chance_k(history_.c_str(), 0, &k, &fitted_on), 0);
    EXPECT_EQ(k, 1.0);
    EXPECT_EQ(fitted_on, 0);
    ASSERT_EQ(core_win_chance_k(u"no such folder/history.sqlite", 0, &k, &fitted_on), 0);
    EXPECT_EQ(k, 1.0);
}

TEST_F(HistoryEntryPoints, ADamagedHistoryIsSetAsideAndTheExportSucceeds) {
    // The bytes lack the header every SQLite database starts with. The temporary stream closes at
    // the end of this statement, so the file is complete before the export opens it.
    std::ofstream(dir_ / "history.sqlite", std::ios::binary) << std::string(5000, '\x07');
    const auto result = export_battle(1, dir_ / "players.json");
    // Status 1 goes with a positive battle id: the battle was still recorded, and the notice names
    // where the damaged file went.
    EXPECT_EQ(result.status, 1);
    EXPECT_GT(result.battle_id, 0);
    const std::u16string notice(result.notice);
    EXPECT_NE(notice.find(u"history.sqlite.bad"), std::u16string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "history.sqlite.bad"));
}

TEST_F(HistoryEntryPoints, TheAuthorTheHostKnowsIsTheBattlesAuthor) {
    // a recording that names nobody of its roster, into a history that knows no author yet, and the
    // nickname of its folder's name, spelt as the folder spells it
    const auto recording = text(fixture("session_unnamed.wotreplay"));
    const auto players = text(dir_ / "players.json");
    core_export_cause cause{};
    core_history_result result{};
    ASSERT_EQ(core_export_players_to_history_as(recording.c_str(), players.c_str(), 0, history_.c_str(),
                                                nullptr, u"session_5001", &cause, &result),
              0);
    EXPECT_EQ(result.status, 0);
    ASSERT_GT(result.battle_id, 0);
    EXPECT_EQ(players_of(dir_ / "players.json")[std::to_string(author)]["is_author"], true);
    core_career at_start{};
    ASSERT_EQ(core_battle_start_career(history_.c_str(), result.battle_id, &at_start), 0);
    EXPECT_EQ(at_start.battles, 1000u);
    // the next battle meets its players, and not its author
    export_battle(1, dir_ / "players_1.json");
    const json records = players_of(dir_ / "players_1.json");
    // This export passes no nickname, so the author is recognised from what the previous one left
    // in the history.
    EXPECT_FALSE(records[std::to_string(author)].contains("met_before"));
    EXPECT_EQ(records["5002"]["met_before"], 1);
    EXPECT_EQ(records["6001"]["met_before"], 1);

    // without a history the players file gets the mark all the same
    const auto alone = text(dir_ / "alone.json");
    // The nickname now starts with a capital, and the same account is still marked, so letter case
    // does not matter in the match.
    ASSERT_EQ(core_export_players_to_history_as(recording.c_str(), alone.c_str(), 0, nullptr, nullptr,
                                                u"Session_5001", &cause, &result),
              0);
    EXPECT_EQ(players_of(dir_ / "alone.json")[std::to_string(author)]["is_author"], true);
}

TEST_F(HistoryEntryPoints, AHiddenOrUnreachableAuthorGivesNoCareer) {
    core_career now{};
    EXPECT_EQ(core_fetch_career(4242, 0, &now, nullptr), 1); // not in the answer: hidden or unknown
    EXPECT_EQ(core_fetch_career(author, 0, nullptr, nullptr), -1);
    // From here on the variable replaces the fixture's server, so the checks that need an answer
    // have to stand above. With nothing expected to reply at this address, the fetch returns 2 and
    // fills in the cause.
    const ScopedEnv nowhere("KESTROVA_WG_API_HOST_EU", "http://127.0.0.1:9");
    core_export_cause cause{};
    EXPECT_EQ(core_fetch_career(author, 0, &now, &cause), 2);
    EXPECT_EQ(cause.kind, CORE_EXPORT_SERVICE_DOWN);
}

} // namespace

// Covers the page's battle count, its filter by publisher and its failures. Counts are set to -1
// before the calls that must write them, so a value left untouched would show.
TEST_F(HistoryEntryPoints, TheHistoryPageIsWrittenFromTheBattlesRecordedAndEachFailureIsTold) {
    export_battle(1, dir_ / "players_1.json");
    export_battle(2, dir_ / "players_2.json");
    const std::u16string page = text(dir_ / "history.html");
    int64_t battles = -1;
    core_history_result result{};
    ASSERT_EQ(core_write_history_page(history_.c_str(), 0, page.c_str(), &battles, &result), 0)
        << read_file(dir_ / "history.html");
    EXPECT_EQ(battles, 2);
    EXPECT_EQ(result.status, 0);
    const std::string html = read_file(dir_ / "history.html");
    EXPECT_NE(html.find("\"battles\":2,"), std::string::npos);
    EXPECT_NE(html.find("Chart.js v"), std::string::npos);
    // Lesta's battles: none of these
    ASSERT_EQ(core_write_history_page(history_.c_str(), 1, page.c_str(), &battles, nullptr), 0);
    EXPECT_EQ(battles, 0);

    struct Case {
        std::u16string history;
        std::u16string page;
        int32_t code;
        const char16_t* told; // part of the notice
    };
    // The return code tells the failures apart, 1 for a history that is not there and 2 for a page
    // that cannot be created, while the status is 2 for both and the battle count is set to 0.
    const Case cases[] = {
        {text(dir_ / "none.sqlite"), page, 1, u"no battle history at"},
        {history_, text(dir_ / "no folder" / "history.html"), 2, u"cannot create the history page"},
    };
    for (const Case& c : cases) {
        core_history_result told{};
        battles = -1;
        EXPECT_EQ(core_write_history_page(c.history.c_str(), 0, c.page.c_str(), &battles, &told), c.code);
        EXPECT_EQ(battles, 0);
        EXPECT_EQ(told.status, 2);
        EXPECT_NE(std::u16string(told.notice).find(c.told), std::u16string::npos);
    }
    EXPECT_EQ(core_write_history_page(nullptr, 0, page.c_str(), nullptr, nullptr), -1);
    EXPECT_EQ(core_write_history_page(history_.c_str(), 0, nullptr, nullptr, nullptr), -1);
}
