/*
 * Checks what reaches the terminal when a roster holds control characters or wide text. Escaping
 * and width measuring are tried alone on small tables of cases, then format_roster_table runs on
 * JSON nicknames that need both, and its whole output is compared.
 */
#include <gtest/gtest.h>

#include "roster_table.h"
#include "terminal_text.h"

namespace kestrova::tools {
namespace {

// The C1 case is the two bytes C2 9B but gives the single \x9b, its code point; a malformed byte
// is written the same way from its own value.
TEST(TerminalText, EscapesWhatWouldSteerTheTerminal) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Plain_Ник 名前", "Plain_Ник 名前"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"}, // clear screen, window title
        {"line\r\nbreak\ttab", "line\\x0d\\x0abreak\\x09tab"},
        {"del\x7f c1\xc2\x9b", "del\\x7f c1\\x9b"}, // C1 CSI, as a code point
        {"\u202e"
         "abc \u2028",
         "\\u202eabc \\u2028"},           // right-to-left override, line separator
        {"back\\slash", "back\\\\slash"}, // so that an escape cannot be faked
        {"bad\xff\xc3", "bad\\xff\\xc3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_for_terminal(c.text), c.shown) << c.text;
    }
}

// Neither bytes nor code points give the width: テスト is nine bytes and three code points but six
// columns.
TEST(TerminalText, MeasuresColumnsNotCodePoints) {
    const struct {
        const char* text;
        std::size_t width;
    } cases[] = {
        {"Tester", 6},   {"Танкист", 7},   {"テスト", 6}, {"한국어", 6}, // East Asian wide
        {"ＡＢ", 4},     {"e\u0301te", 3}, // fullwidth; a combining accent takes no column
        {"a\u200db", 2}, {"", 0},          // zero width joiner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_width(c.text), c.width) << c.text;
    }
}

TEST(RosterTable, KeepsColumnsStraightAndNicknamesHarmless) {
    const auto table = format_roster_table(R"([
        {"account_id": 1, "nickname": "テスト", "team_number": 1, "clan_tag": "AB", "tank_id": null},
        {"account_id": 2, "nickname": "e\u0301te", "team_number": 1, "clan_tag": "C", "tank_id": null},
        {"account_id": 3, "nickname": "Esc\u001b[2J\n", "team_number": 2, "clan_tag": "\\", "tank_id": null},
        {"account_id": 4, "nickname": "T", "team_number": 2, "tank_id": 1, "tank_short": "IS", "tank_level": 7,
         "battles": 10, "win_rate": 50.0, "avg_damage": 1000.0,
         "tank_battles": 4, "tank_win_rate": 75.0, "tank_avg_damage": 2500.4, "met_before": 3,
         "rating": 1565, "tank_rating": 1701}
    ])");
    ASSERT_TRUE(table) << table.error();
    // Padding has to follow the escaped text: Esc\x1b[2J\x0a fills 14 columns and sets the
    // nickname column, so テスト, 6 columns wide, gets 8 spaces of padding and the 2 of the gap. Null
    // or absent values show as a dash.
    EXPECT_EQ(*table, "team  nickname        clan  tank    battles  win rate  avg damage  tank battles  tank "
                      "win rate  tank damage  met before  rating\n"
                      "1     テスト          AB    -             -         -           -             -       "
                      "       -            -           -       -\n"
                      "1     e\u0301te             C     -             -         -           -             - "
                      "             -            -           -       -\n"
                      "2     Esc\\x1b[2J\\x0a  \\\\    -             -         -           -             -   "
                      "           -            -           -       -\n"
                      "2     T               -     IS (7)       10    50.00%        1000             4       "
                      "  75.00%         2500           3    1565\n"
                      "4 players\n");
}

} // namespace
} // namespace kestrova::tools
