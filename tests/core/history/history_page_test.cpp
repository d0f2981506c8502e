/*
 * Tests the history page from its rows up to the written file. Hand-built rows go into
 * summarize_history, whose sessions, days, recent windows, damage points and met players are
 * compared with figures worked out by hand. One test carries a summary on through
 * history_page_data and history_page_html to check how awkward text is escaped. The last runs
 * write_history_page on a real SQLite file, first while another connection holds it locked and
 * then after the lock is gone.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "history/sqlite_db.h"
#include "history_page/history_page.h"
#include "history_page/history_summary.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using kestrova::test::TempFolder;

// The time is plain text, so a test can also pass one that does not parse. An empty outcome,
// damage or team stands for a figure the history does not hold.
PageBattle battle(std::string at, std::optional<Outcome> outcome, std::optional<std::int64_t> damage,
                  std::optional<std::uint32_t> team = 1, std::optional<std::uint32_t> tank = 1) {
    return PageBattle{std::move(at), "eu", outcome, damage, team, tank};
}

TEST(HistorySummary, SessionsEndAtThirtyMinutesAndMissingFiguresAreLeftOut) {
    HistoryRows rows;
    rows.battles = {
        battle("2026-05-01T20:00:00Z", Outcome::win, 1000),
        battle("2026-05-01T20:29:59Z", std::nullopt, 3000),          // 29:59 later: the same session
        battle("2026-05-01T20:59:59Z", Outcome::loss, std::nullopt), // 30:00 later: a new one
        battle("not a time", Outcome::draw, 500),                    // a session of its own
        battle("2026-05-01T21:05:00Z", Outcome::win, 700),           // after an unreadable time: new
        battle("2026-05-02T00:10:00Z", Outcome::win, 900),
    };
    const HistorySummary s = summarize_history(rows);
    EXPECT_EQ(s.battles, 6u);
    // The second battle has no outcome, so it counts as a battle but not here.
    EXPECT_EQ(s.with_outcome, 5u);
    ASSERT_EQ(s.sessions.size(), 5u);
    EXPECT_EQ(s.sessions[0].tally.battles, 2u);
    EXPECT_EQ(s.sessions[0].tally.with_outcome, 1u);
    // (1000 + 3000) / 2: the battle without an outcome still gives its damage.
    EXPECT_EQ(s.sessions[0].tally.average_damage(), 2000.0);
    EXPECT_EQ(s.sessions[1].start, "2026-05-01T20:59:59Z");
    // No damage is known in this session, so the average is empty rather than 0, while its one
    // known loss makes a real 0 percent.
    EXPECT_EQ(s.sessions[1].tally.average_damage(), std::nullopt);
    EXPECT_EQ(s.sessions[1].tally.win_percent(), 0.0);
    EXPECT_EQ(s.sessions[2].start, "not a time");
    // the unreadable time has no day
    ASSERT_EQ(s.days.size(), 2u);
    EXPECT_EQ(s.days[0].day, "2026-05-01");
    // The rows at 20:00, 20:29, 20:59 and 21:05; three of them have an outcome, two wins and a
    // loss.
    EXPECT_EQ(s.days[0].tally.battles, 4u);
    EXPECT_EQ(s.days[0].tally.wins, 2u);
    EXPECT_EQ(s.days[0].tally.with_outcome, 3u);
    // the last 10 with an outcome: all five; a draw is no win
    ASSERT_EQ(s.recent.size(), 3u);
    EXPECT_EQ(s.recent[0].window, 10u);
    EXPECT_EQ(s.recent[0].tally.battles, 5u);
    EXPECT_EQ(s.recent[0].tally.wins, 3u);
    EXPECT_EQ(s.damage.size(), 5u);
    // Battles are numbered from 1 and one without damage gives no point: the third row is skipped,
    // so the third point is battle 4.
    EXPECT_EQ(s.damage[2].battle, 4u);
}

TEST(HistorySummary, TheMovingAverageIsOfTheLastTwentyDamagesAndStartsAtTheTwentieth) {
    HistoryRows rows;
    for (int i = 1; i <= 30; ++i) {
        // Six of the 30 battles drop out, which leaves 24 points. The window counts damages, not
        // battles: the twentieth damage is that of battle 24, and the first average is 2500 / 20 =
        // 125.
        const bool stored = i % 5 != 0; // every fifth battle has no damage
        rows.battles.push_back(battle("2026-05-01T20:00:00Z", Outcome::win,
                                      stored ? std::optional<std::int64_t>(i * 10) : std::nullopt));
    }
    const HistorySummary s = summarize_history(rows);
    ASSERT_EQ(s.damage.size(), 24u);
    for (std::size_t i = 0; i < 19; ++i) {
        EXPECT_FALSE(s.damage[i].moving_average) << i;
    }
    for (std::size_t i = 19; i < s.damage.size(); ++i) {
        double sum = 0;
        for (std::size_t j = i - 19; j <= i; ++j) {
            sum += static_cast<double>(s.damage[j].damage);
        }
        ASSERT_TRUE(s.damage[i].moving_average) << i;
        EXPECT_DOUBLE_EQ(*s.damage[i].moving_average, sum / 20) << i;
    }
}

TEST(HistorySummary, PlayersMetAreCountedWithAndAgainstAndTheTwentyMostMetKept) {
    HistoryRows rows;
    // The author's team decides between with and against: team 1 here, then team 2, then unknown.
    rows.battles = {battle("2026-05-01T20:00:00Z", Outcome::win, 1, 1),
                    battle("2026-05-01T20:05:00Z", Outcome::loss, 1, 2),
                    battle("2026-05-01T20:10:00Z", Outcome::win, 1, std::nullopt)}; // no author row
    // 30 players in battle 0 in team 1; player 7 also in battles 1 (team 1: against) and 2
    for (std::uint32_t account = 1; account <= 30; ++account) {
        rows.others.push_back({0, account, "P" + std::to_string(account), std::nullopt, 1});
    }
    // The author is in team 2 in this battle, so the meeting is against. The author lost it, and
    // against.wins stays 0 because wins are counted from the author's side.
    rows.others.push_back({1, 7, "Seven", "CLAN", 1});
    // Without an author team this is neither with nor against, so it adds no battle and its
    // nickname does not replace the one before.
    rows.others.push_back({2, 7, "Ignored", std::nullopt, 1});
    const HistorySummary s = summarize_history(rows);
    ASSERT_EQ(s.players.size(), 20u);
    EXPECT_EQ(s.players[0].account_id, 7u);
    EXPECT_EQ(s.players[0].nickname, "Seven"); // the latest that counted
    EXPECT_EQ(s.players[0].clan_tag, "CLAN");
    EXPECT_EQ(s.players[0].with.battles, 1u);
    EXPECT_EQ(s.players[0].with.wins, 1u);
    EXPECT_EQ(s.players[0].against.battles, 1u);
    EXPECT_EQ(s.players[0].against.wins, 0u);
    // ties in order of account
    EXPECT_EQ(s.players[1].account_id, 1u);
    // Player 7 leads with two counted meetings, then come 1 to 6 and 8 to 20 with one apiece; 21
    // to 30 are cut.
    EXPECT_EQ(s.players[19].account_id, 20u);
}

TEST(HistoryPageData, NoTextOfTheHistoryCanLeaveTheScriptElement) {
    const std::vector<std::string> texts = {"</script><img src=x onerror=alert(1)>",
                                            "<!--",
                                            "a&amp;b",
                                            "\xE2\x80\xA8line\xE2\x80\xA9",
                                            "]]>",
                                            "\"quoted\\\"",
                                            "bad \xFF byte"};
    HistoryRows rows;
    rows.battles.push_back(battle("2026-05-01T20:00:00Z", Outcome::win, 100));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The same text serves as nickname and clan tag, so both fields are tested. One meeting
        // per account makes them tie, which keeps the players in the order of texts for the
        // comparison below.
        rows.others.push_back({0, static_cast<std::uint32_t>(i + 1), texts[i], texts[i], 1});
    }
    rows.author_nickname = texts[0];
    const std::string data = history_page_data(summarize_history(rows), Reliability{}, Publisher::Wargaming,
                                               [&](std::uint32_t) { return texts[1]; });
    // JSON's own punctuation uses none of these, so the whole output can be searched and not just
    // its strings.
    for (const std::string_view banned : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        EXPECT_EQ(data.find(banned), std::string::npos) << banned;
    }
    // the escapes read back as the texts themselves; a byte that is not UTF-8 as U+FFFD
    const auto parsed = nlohmann::json::parse(data);
    EXPECT_EQ(parsed["nickname"], texts[0]);
    EXPECT_EQ(parsed["tanks"][0]["name"], texts[1]);
    std::vector<std::string> shown;
    for (const auto& player : parsed["players"]) {
        shown.push_back(player["nickname"]);
        EXPECT_EQ(player["clan"], player["nickname"]);
    }
    std::vector<std::string> expected = texts;
    expected.back() = "bad \xEF\xBF\xBD byte";
    EXPECT_EQ(shown, expected);

    const std::string page = history_page_html(data);
    std::size_t closers = 0;
    for (auto at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) {
        ++closers;
    }
    EXPECT_EQ(closers, 3u); // the data's, the library's and the page script's own
}

TEST(WriteHistoryPage, ALockedHistoryGivesOneLineAndNoPage) {
    const TempFolder folder("history_page_locked");
    const fs::path history = folder / "history.sqlite";
    const fs::path page = folder / "history.html";
    auto db = sqlite::Database::open(history, 0);
    ASSERT_TRUE(db);
    // The tables and the version are committed before BEGIN EXCLUSIVE, which then leaves this
    // connection holding the lock that stops other readers.
    ASSERT_TRUE(db->exec("CREATE TABLE battles (id INTEGER PRIMARY KEY, captured_at TEXT, publisher TEXT, "
                         "region TEXT, outcome TEXT); CREATE TABLE battle_players (battle_id INTEGER, "
                         "account_id INTEGER, nickname TEXT, clan_tag TEXT, team_number INTEGER, tank_id "
                         "INTEGER, battles INTEGER, win_rate REAL, tank_battles INTEGER, tank_win_rate REAL, "
                         "is_author INTEGER); PRAGMA user_version = 1; BEGIN EXCLUSIVE"));
    const auto locked = write_history_page(history, Publisher::Wargaming, page, 50);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().kind, PageError::Kind::history);
    EXPECT_NE(locked.error().message.find("locked"), std::string::npos) << locked.error().message;
    EXPECT_EQ(locked.error().message.find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(page));
    // Ending the transaction frees the file. The same call then succeeds, which shows that the
    // lock was the cause of the error.
    ASSERT_TRUE(db->exec("COMMIT"));
    const auto written = write_history_page(history, Publisher::Wargaming, page, 50);
    ASSERT_TRUE(written) << written.error().message;
    // No battle was stored, and an empty history still gets its page.
    EXPECT_EQ(*written, 0u);
    EXPECT_TRUE(fs::exists(page));
}

} // namespace
