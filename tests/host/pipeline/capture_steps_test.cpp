/*
 * Tests the steps around a capture: finding the newest players file, judging whether an export is
 * whole or better than the last one, choosing the folder to watch, exporting a recording, and
 * turning results into a win chance and text lines. Most tests write small JSON or empty-bodied
 * files into a temporary folder and pass paths or text to the step. The export test runs the real
 * core against a local statistics server. Text checks depend on the language table built last, so
 * a test that reads texts builds it first. The history file lies outside the temporary folders and
 * has to be cleared by the test that uses it.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <kestrova/core.h>

#include "../capture/capture_test_support.h"
#include "json/minjson.h"
#include "l10n/localization.h"
#include "pipeline/capture_steps.h"
#include "pipeline/run_state.h"
#include "pipeline/session_tracker.h"
#include "settings/settings.h"
#include "stats_server.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::write_bytes;

TEST(NewestPlayersFile, IsTheLatestNamedPlayersFileInTheFolderItself) {
    test::TempFolder work{"capture"};
    const std::uint64_t base = 1'700'000'000'000ull;
    // Sets the write time explicitly, in milliseconds after base, so the order of the files does
    // not depend on how fast the test creates them.
    const auto make = [&](const wchar_t* name, std::uint64_t offset) {
        write_bytes(work.path() / name, "[]");
        EXPECT_TRUE(test::set_write_time_ms(work.path() / name, base + offset));
    };
    // A folder without a players file gives no result, which is not an error.
    EXPECT_FALSE(pipeline::find_newest_players_file(work.path().wstring()));
    make(L"players_.json", 1000);
    EXPECT_EQ(pipeline::find_newest_players_file(work.path().wstring()),
              (work.path() / L"players_.json").wstring());
    // The name is matched without regard to case, and the result keeps the spelling found on disk.
    make(L"PLAYERS_2.JSON", 2000);
    // The decoys are newer than PLAYERS_2.JSON, so accepting a wrong extension or prefix would
    // change the answer. The folder named like a players file and the file in a subfolder keep the
    // time of the test run, which is later still.
    make(L"players_3.json.bak", 9000);
    make(L"other_4.json", 9000);
    fs::create_directories(work.path() / L"players_5.json");
    write_bytes(work.path() / L"sub" / L"players_6.json", "[]");
    EXPECT_EQ(pipeline::find_newest_players_file(work.path().wstring()),
              (work.path() / L"PLAYERS_2.JSON").wstring());
    EXPECT_FALSE(pipeline::find_newest_players_file((work.path() / L"missing").wstring()));
}

TEST(NewestPlayersFile, IsToldApartWithinOneSecond) {
    test::TempFolder work{"capture"};
    const std::uint64_t second = 1'700'000'000'000ull;
    // Both times fall within one second, 100 ms and 800 ms into it. A comparison in whole seconds
    // would see a tie and might return players_a.json.
    for (const auto& [name, offset] :
         {std::pair{L"players_a.json", 100}, std::pair{L"players_b.json", 800}}) {
        write_bytes(work.path() / name, "[]");
        ASSERT_TRUE(test::set_write_time_ms(work.path() / name, second + offset));
    }
    EXPECT_EQ(pipeline::find_newest_players_file(work.path().wstring()),
              (work.path() / L"players_b.json").wstring());
}

TEST(RosterCompleteness, NeedsEveryNicknameAndTwoTeams) {
    struct Case {
        const char* what;
        const char* players;
        bool whole;
    };
    // Each case but the whole one breaks a single condition or several: names missing, a name
    // empty, one team, or no usable array. Statistics are not required, as the whole roster here
    // carries none.
    for (
        const Case& c : {
            Case{"no records yet", "[]", false},
            Case{
                "accounts without nicknames",
                R"([{"account_id":1,"team_number":1,"battles":3},{"account_id":2,"team_number":2,"battles":4}])",
                false},
            Case{"one record still unnamed",
                 R"([{"nickname":"a","team_number":1},{"account_id":2,"team_number":2}])", false},
            Case{"an empty nickname is none",
                 R"([{"nickname":"a","team_number":1},{"nickname":"","team_number":2}])", false},
            Case{"one team only", R"([{"nickname":"a","team_number":1},{"nickname":"b","team_number":1}])",
                 false},
            Case{"whole", R"([{"nickname":"a","team_number":1},{"nickname":"b","team_number":2}])", true},
            Case{"not a players file", "not json", false},
        }) {
        EXPECT_EQ(is_whole_roster(roster_completeness(c.players)), c.whole) << c.what;
    }
}

TEST(RosterCompleteness, ALaterExportReplacesOnlyWithMoreNamesAndNoLostStatistics) {
    // Two teams and statistics but no names: the weakest export that still says something about
    // the battle.
    const RosterCompleteness ids_only = roster_completeness(
        R"([{"account_id":1,"team_number":1,"battles":3},{"account_id":2,"team_number":2,"battles":4}])");
    const RosterCompleteness one_named = roster_completeness(
        R"([{"nickname":"a","team_number":1,"battles":3},{"account_id":2,"team_number":2,"battles":4}])");
    const RosterCompleteness named_no_stats =
        roster_completeness(R"([{"nickname":"a","team_number":1},{"nickname":"b","team_number":2}])");
    const RosterCompleteness nothing = roster_completeness("[]");
    // One name against none wins, with the statistics equal on both sides.
    EXPECT_TRUE(is_more_complete(one_named, ids_only));
    EXPECT_TRUE(is_more_complete(ids_only, nothing)); // the same names (none), in two teams
    // The comparison is strict, so an equally complete export does not replace the one already
    // there.
    EXPECT_FALSE(is_more_complete(ids_only, ids_only));
    EXPECT_FALSE(is_more_complete(ids_only, one_named));
    // Two names against one would win, but the records have lost their battle counts, and lost
    // statistics outweigh the gained name.
    EXPECT_FALSE(is_more_complete(named_no_stats, one_named)); // the service did not answer this time
}

TEST(PlayersStatistics, NeedsOneRecordWithANumber) {
    // One record is enough, and a count of 0 is still a number. The first record has no
    // statistics, so the search must go past it.
    EXPECT_TRUE(has_statistics(R"([{"nickname":"a"},{"battles":0}])"));
    EXPECT_TRUE(has_statistics(R"([{"avg_damage":12.5}])"));
    EXPECT_TRUE(has_statistics(R"([{"win_rate":50}])"));
    // A key that is present but null, or holds its number as a string, does not count.
    EXPECT_FALSE(has_statistics(R"([{"battles":null,"win_rate":null,"avg_damage":null}])"));
    EXPECT_FALSE(has_statistics(R"([{"battles":"10"}])"));
    // The text must be an array of records; a single record by itself is refused.
    EXPECT_FALSE(has_statistics(R"({"battles":10})"));
    EXPECT_FALSE(has_statistics("[]"));
    EXPECT_FALSE(has_statistics("not json"));
}

TEST(WatchedFolder, IsTheActiveRecordingFolderOfAReplaysFolderOrTheFolderItself) {
    test::TempFolder replays{"capture"};
    const WatchedFolder empty = resolve_watched_folder(replays.path());
    // looked_up says that the path was searched for a recording folder and found says whether one
    // was there. With none, the folder given is returned, so the caller still has something to
    // watch.
    EXPECT_TRUE(empty.looked_up);
    EXPECT_FALSE(empty.found);
    EXPECT_EQ(empty.folder, replays.path());

    const fs::path recording = replays.path() / L"recording_Me.wotbreplay";
    // The live file inside is what makes the recording folder the active one.
    write_bytes(recording / L"data.wotreplay", "x");
    const WatchedFolder active = resolve_watched_folder(replays.path());
    EXPECT_TRUE(active.found);
    EXPECT_EQ(active.folder, recording);

    // A path that is itself a recording folder is used as it stands, without a search inside it.
    const WatchedFolder itself = resolve_watched_folder(recording);
    EXPECT_FALSE(itself.looked_up);
    EXPECT_EQ(itself.folder, recording);
    // A folder that does not exist is not searched either, so looked_up stays false.
    const WatchedFolder missing = resolve_watched_folder(replays.path() / L"gone");
    EXPECT_FALSE(missing.looked_up);
}

// The console line after "Export finished with error" names what went wrong where the player can
// do something about it: a refused or missing id (and how to reach its screen), a service that did
// not answer.
TEST(FailureAdvice, NamesTheCauseKindTheCoreReports) {
    // The advice is checked by its English wording, so the English table must be in place before
    // the first call.
    build_text_table(Language::english);
    struct Case {
        std::int32_t kind;
        const wchar_t* console_part; // nullptr: no line
        bool overlay_status;
    };
    for (const Case& c :
         {Case{CORE_EXPORT_ID_REFUSED, L"quit with Ctrl+C, start Kestrova again, then Settings", true},
          Case{CORE_EXPORT_NO_ID, L"quit with Ctrl+C, start Kestrova again, then Settings", true},
          Case{CORE_EXPORT_SERVICE_DOWN, L"did not answer (a network fault or an outage", true},
          Case{CORE_EXPORT_FAILED, nullptr, false}}) {
        const FailureAdvice advice = failure_advice({c.kind, L"1a2b"});
        // Without an expected part the line must be empty. Searching for an empty text would
        // succeed on any line and prove nothing.
        if (c.console_part == nullptr) {
            EXPECT_TRUE(advice.console_line.empty()) << c.kind;
        } else {
            EXPECT_NE(advice.console_line.find(c.console_part), std::wstring::npos) << c.kind;
        }
        // Compares presence only: the overlay gets a status exactly for the causes that also get a
        // console line.
        EXPECT_EQ(!advice.overlay_status.empty(), c.overlay_status) << c.kind;
    }
}

// A recording that names nobody of its roster, from the folder whose name names its author: the
// history gets the author the host marks, with the author's counts at the battle's start.
TEST(ExportRecording, TheAuthorTheFolderNamesIsTheHistorysAuthor) {
    build_text_table(Language::english);
    save_battle_history(true);
    const test::TempFolder dir{"export-author"};
    nlohmann::json accounts = nlohmann::json::object();
    // Two runs of 18 accounts, 5001 to 5018 and 6001 to 6018. Each account's battle count equals
    // its id, so a count found later tells whose statistics were stored.
    for (const std::uint32_t first : {5001u, 6001u}) {
        for (std::uint32_t id = first; id < first + 18; ++id) {
            accounts[std::to_string(id)] = {
                {"statistics",
                 {{"all", {{"battles", id}, {"wins", 500}, {"losses", 480}, {"damage_dealt", 900000}}}}}};
        }
    }
    const test::StatsServer server(dir, {{"paths", {{"/wotb/account/info/", {{{"accounts", accounts}}}}}}});
    // The overrides last as long as these objects, so they must stay alive until the export is
    // done; they send its account requests to the local server.
    const test::ScopedEnv host("KESTROVA_WG_API_HOST_EU", server.base_url());
    const test::ScopedEnv region("KESTROVA_WG_REGION", "eu");
    const test::ScopedEnv ids("KESTROVA_WG_APPLICATION_IDS", std::string(32, 'a'));
    const test::ScopedEnv tanks("KESTROVA_TANKS_DB_BASE", "");
    const fs::path copy = dir / L"copy.wotreplay";
    fs::copy_file(fs::path(KESTROVA_TEST_DATA) / "core" / "session_unnamed.wotreplay", copy);
    const std::wstring players = (dir / L"players.json").wstring();
    // The history may hold battles from an earlier run, including one that stopped before its own
    // cleanup. Starting without the file means that what is read back comes from this export.
    fs::remove(history_path());

    // The nickname is the part between "recording___" and "__.wotbreplay", here session_5001, and
    // the export has to tie it to account 5001.
    const ExportOutcome exported = export_recording(copy.wstring(), players, ClientKind::steam_or_wargaming,
                                                    dir / L"recording___session_5001__.wotbreplay");
    // Fatal checks, because the history lookup needs a valid battle id and the players file exists
    // only after a successful export.
    ASSERT_TRUE(exported.succeeded());
    ASSERT_GT(exported.battle_id, 0);
    core_career at_start{};
    const std::wstring history = history_path();
    EXPECT_EQ(core_battle_start_career(reinterpret_cast<const char16_t*>(history.c_str()), exported.battle_id,
                                       &at_start),
              0);
    // 5001 battles belong to account 5001 alone, so this proves that the history chose the right
    // author as well as that it stored a count.
    EXPECT_EQ(at_start.battles, 5001u);
    const auto written = minjson::parse_json(*read_whole_file(players));
    ASSERT_TRUE(written && written->is_array());
    // Checks both directions: the record of 5001 must be marked, and in any other record the mark
    // must be absent or false.
    for (const minjson::Value& record : written->as_array()) {
        const minjson::Value* author = record.find("is_author");
        EXPECT_EQ(author != nullptr && author->as_bool(), record.find("account_id")->as_number() == 5001)
            << record.find("account_id")->as_number();
    }
    fs::remove(history_path());
}

// Team 1 far stronger than team 2, so that either team's chance tells which one was scored.
std::string players_with_author_in(int team) {
    // Builds 14 records, with i from 0 to 6 in team 1 and from 7 to 13 in team 2. The author mark
    // can go only to the first player of a team, i = 0 or i = 7; a team of 0 matches neither and
    // leaves the roster without an author.
    std::string text = "[";
    for (int i = 0; i < 14; ++i) {
        const int player_team = i < 7 ? 1 : 2;
        text += (i > 0 ? "," : "") + std::string(R"({"account_id":)") + std::to_string(100 + i) +
                R"(,"nickname":"p)" + std::to_string(i) + R"(","team_number":)" +
                std::to_string(player_team) + R"(,"battles":20000,"win_rate":)" +
                (player_team == 1 ? "64" : "46") +
                (player_team == team && (i == 0 || i == 7) ? R"(,"is_author":true)" : "") + "}";
    }
    return text + "]";
}

TEST(AlliesWinChance, IsScoredForTheTeamTheOverlayShowsAsTheAllies) {
    test::TempFolder work{"capture"};
    // Asks the core directly for a named team's chance, giving the reference for
    // allies_win_chance, which has to pick the team itself. percent starts at -1, outside the
    // range of a chance, so a value never written stands out.
    const auto scored = [&](const std::string& players, std::uint32_t team, double k) {
        const std::wstring file = (work.path() / L"scored.json").wstring();
        write_bytes(file, players);
        double percent = -1;
        EXPECT_EQ(core_win_chance(reinterpret_cast<const char16_t*>(file.c_str()), team, k, &percent), 0);
        return percent;
    };
    const struct {
        const char* what;
        int author_team; // 0: no author
        double k;
        std::uint32_t allies;
    } cases[] = {
        {"author in team 1", 1, 1.0, 1},
        {"author in team 2", 2, 1.0, 2},
        {"author in team 2, another k", 2, 0.5, 2},
        {"no author: team 2", 0, 1.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string players = players_with_author_in(c.author_team);
        const std::wstring file = (work.path() / L"players_1.json").wstring();
        write_bytes(file, players);
        const std::optional<double> chance = allies_win_chance(file, c.k);
        ASSERT_TRUE(chance.has_value());
        EXPECT_DOUBLE_EQ(*chance, scored(players, c.allies, c.k));
        // the other side's chance is far off
        EXPECT_GT(std::abs(*chance - scored(players, 3 - c.allies, c.k)), 10.0);
    }
    write_bytes(work.path() / L"empty.json", "[]");
    // An empty roster and a missing file both give no chance, rather than 0 or an even one.
    EXPECT_FALSE(allies_win_chance((work.path() / L"empty.json").wstring(), 1.0));
    EXPECT_FALSE(allies_win_chance((work.path() / L"missing.json").wstring(), 1.0));
}

TEST(SessionText, CountsInTheFormTheNumberTakes) {
    // The session fields are battles, wins, win rate in percent and average damage. Rounding shows
    // in 66.66 becoming 66.7 and 1500.4 becoming 1500. The Slavic cases cover the three noun
    // forms: 1, then 3, then 25, with 11 taking the many form although it ends in 1.
    const struct {
        Language language;
        core_session session;
        std::wstring_view line;
    } cases[] = {
        {Language::english, {1, 1, 100.0, 2400.0}, L"Session: 1 battle, 1 win (100.0 %), 2400 avg damage"},
        {Language::english, {2, 0, 0.0, 1500.4}, L"Session: 2 battles, 0 wins (0.0 %), 1500 avg damage"},
        {Language::russian, {1, 1, 100.0, 2400.0}, L"Сессия: 1 бой, 1 победа (100.0 %), 2400 ср. урон"},
        {Language::russian, {3, 2, 66.66, 2100.0}, L"Сессия: 3 боя, 2 победы (66.7 %), 2100 ср. урон"},
        {Language::ukrainian, {1, 1, 100.0, 2400.0}, L"Сесія: 1 бій, 1 перемога (100.0 %), 2400 сер. шкода"},
        {Language::ukrainian, {25, 11, 44.0, 900.0}, L"Сесія: 25 боїв, 11 перемог (44.0 %), 900 сер. шкода"},
    };
    for (const auto& c : cases) {
        // session_text takes its words from the current table, so the table is rebuilt for each
        // case.
        build_text_table(c.language);
        EXPECT_EQ(pipeline::session_text(c.session), c.line);
    }
    // Puts English back, since the table outlives this test and later ones in the same process
    // would read it.
    build_text_table(Language::english);
}

TEST(PlayersFilePath, TwoCapturesInOneMillisecondGetDistinctNames) {
    // The calls follow each other directly, so a name built from a millisecond clock alone could
    // come out the same twice and the second capture would overwrite the first.
    const std::wstring first = players_file_path(L"C:\\work");
    const std::wstring second = players_file_path(L"C:\\work");
    EXPECT_NE(first, second);
    // The prefix and extension must stay in the form that find_newest_players_file looks for, or a
    // new export would not be found again.
    EXPECT_TRUE(first.starts_with(L"C:\\work\\players_") && first.ends_with(L".json")) << to_utf8(first);
}

} // namespace
} // namespace kestrova
