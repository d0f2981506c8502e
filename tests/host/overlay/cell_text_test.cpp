/*
 * Checks the text of the overlay's table cells: names cut to a length, with the author's star and
 * the met-before count, numbers with their "n/a" fallbacks, and rows fitted to a width in pixels.
 * cell_text goes by column and options, while nickname_cell and tank_cell are also called directly
 * for the details of a cut. The functions that fit a width take a measuring callback, so a fixed
 * ten pixels a code unit replaces a real font. Some expected words depend on the language, so the
 * fixture builds the English text table first.
 */
#include <gtest/gtest.h>

#include "l10n/localization.h"
#include "overlay/cell_text.h"

namespace kestrova::overlay {
namespace {

class CellText : public ::testing::Test {
protected:
    // Runs before each test because the table outlives a test: the last one below leaves it in
    // Ukrainian.
    void SetUp() override { build_text_table(Language::english); }
};

TEST_F(CellText, NicknameCarriesTheAuthorStarAndIsCutToTheLength) {
    struct Case {
        PlayerRow row;
        int length;
        std::wstring expected;
    };
    const std::vector<Case> cases{
        {PlayerRow{.nickname = "Commander", .is_author = true}, 3, L"\u2605 C..."},
        {PlayerRow{.nickname = "Commander"}, 9, L"Commander"},
        {PlayerRow{.nickname = "Commander"}, 8, L"Commande..."},
        // the length is clamped to 3..24 before cutting
        {PlayerRow{.nickname = "Commander"}, 1, L"Com..."},
        {PlayerRow{.nickname = std::string(30, 'x')}, 99, std::wstring(24, L'x') + L"..."},
        // code units of UTF-16, not bytes of UTF-8
        {PlayerRow{.nickname = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"}, 4,
         L"\u041f\u0440\u0438\u0432..."},
        // a character beyond the basic plane is two code units and is never split
        {PlayerRow{.nickname = "ab\xf0\x9f\x94\xa5"
                               "cd"},
         3, L"ab..."},
        {PlayerRow{.nickname = "ab\xf0\x9f\x94\xa5"
                               "cd"},
         4, L"ab\U0001F525..."},
        {PlayerRow{.nickname = "\xf0\x9f\x94\xa5\xf0\x9f\x94\xa5\xf0\x9f\x94\xa5"}, 3, L"\U0001F525..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nickname_cell(c.row, c.length), c.expected) << c.row.nickname << " " << c.length;
    }
}

TEST_F(CellText, PlayersMetBeforeKeepTheirCountAfterACutNickname) {
    PlayerRow met{.nickname = "A_Very_Long_Nickname_Indeed"};
    met.met_before = 12;
    // The options are the nickname length, whether the tank stands alone, and whether the count is
    // shown. The count comes after the cut and takes nothing from the 5 characters.
    EXPECT_EQ(cell_text(Column::nickname, met, {5, false, true}), L"A_Ver... \u00B712");
    EXPECT_EQ(cell_text(Column::nickname, met, {5, false, false}), L"A_Ver...");
    met.met_before = 0;
    // A count of zero leaves no mark even with the option on.
    EXPECT_EQ(cell_text(Column::nickname, met, {5, false, true}), L"A_Ver...");
}

TEST_F(CellText, TheMetBeforeMarkGoesWithTheTankWhenTheTankStandsAlone) {
    PlayerRow met{.nickname = "Wingman", .tank_short = "Leopard 1"};
    met.met_before = 3;
    const CellOptions tanks_only{24, true, true};
    EXPECT_EQ(cell_text(Column::tank, met, tanks_only), L"Leopard 1 \u00B73");
    EXPECT_EQ(cell_text(Column::tank, met, {24, true, false}), L"Leopard 1");
    // beside the nickname, once: never on both cells
    EXPECT_EQ(cell_text(Column::tank, met, {24, false, true}), L"Leopard 1");
    EXPECT_EQ(cell_text(Column::nickname, met, {24, false, true}), L"Wingman \u00B73");
    // after the cut and the author's star
    PlayerRow author{.tank_short = "Object 140", .is_author = true, .gun_marks = 2};
    author.met_before = 1;
    EXPECT_EQ(cell_text(Column::tank, author, tanks_only), L"\u2605 Objec... \u00B71");
}

// A mark is the space, the dot and digits up to the end of the cell. Letters after the dot, or
// nothing, leave the whole cell as text. Text and mark joined give the cell back unchanged.
TEST_F(CellText, TheMetBeforeMarkIsToldApartFromTheName) {
    struct Case {
        std::wstring_view cell;
        std::wstring_view text;
        std::wstring_view mark;
    };
    const Case cases[] = {
        {L"Wingman \u00B712", L"Wingman", L" \u00B712"},
        {L"Lynx... \u00B71", L"Lynx...", L" \u00B71"},
        {L"Wingman", L"Wingman", L""},
        {L"Wing \u00B7man", L"Wing \u00B7man", L""},
        {L"Wingman \u00B7", L"Wingman \u00B7", L""},
    };
    for (const Case& c : cases) {
        const MarkedText split = split_met_before(c.cell);
        EXPECT_EQ(split.text, c.text);
        EXPECT_EQ(split.mark, c.mark);
    }
}

TEST_F(CellText, ASessionRowTooWideBreaksAfterItsCommas) {
    // ten pixels a code unit
    const auto measure = [](std::wstring_view text) {
        return static_cast<int>(text.size()) * 10;
    };
    const std::wstring_view line = L"Session: 3 battles, 2 wins (66.7 %), 1333 avg damage";
    struct Case {
        int width;
        std::vector<std::wstring> lines;
    };
    // The whole line is 52 units, 520 pixels. Up to the second comma it is 36 units, which just
    // fits 360. At 200 the three pieces stand alone, 190, 160 and 150 wide. At 120 the dots leave
    // nine units: "2 wins (6" fills them, while "Session: " and "1333 avg " lose their last space.
    const Case cases[] = {
        {600, {std::wstring(line)}},
        {360, {L"Session: 3 battles, 2 wins (66.7 %),", L"1333 avg damage"}},
        {200, {L"Session: 3 battles,", L"2 wins (66.7 %),", L"1333 avg damage"}},
        // a piece wider than the window is cut within it
        {120, {L"Session:...", L"2 wins (6...", L"1333 avg..."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session_row_lines(line, c.width, measure), c.lines) << c.width;
    }
}

TEST_F(CellText, TankNameMakesRoomForGunMarks) {
    const PlayerRow plain{.tank_short = "Object 140"};
    PlayerRow marked = plain;
    marked.gun_marks = 1;
    EXPECT_EQ(tank_cell(plain, false), L"Object 140");
    // Gun marks shorten the limit from ten units to seven: "Object " loses its space before the
    // dots. Without marks "Object 140" fits exactly, and one letter more is cut.
    EXPECT_EQ(tank_cell(marked, false), L"Object...");
    EXPECT_EQ(tank_cell(PlayerRow{.tank_short = "Object 140A"}, false), L"Object 140...");
    EXPECT_EQ(tank_cell(PlayerRow{}, false), L"n/a");

    // the author's star moves to the tank only when the tank stands alone, and counts toward the limit
    const PlayerRow author{.tank_short = "IS-7", .is_author = true};
    EXPECT_EQ(tank_cell(author, false), L"IS-7");
    EXPECT_EQ(tank_cell(author, true), L"\u2605 IS-7");
    // Star and name are 11 units; the first ten end in a space, which is dropped.
    EXPECT_EQ(tank_cell(PlayerRow{.tank_short = "Leopard 1", .is_author = true}, true), L"\u2605 Leopard...");
}

TEST_F(CellText, NumbersUseTheirFormatsAndMissingValuesTheirFallbacks) {
    // The battle count is above the signed 32-bit range, so it must stay unsigned all the way to
    // the text.
    const PlayerRow full{.battles = 4000000000U, .win_rate = 55.555F, .avg_damage = 1499.5F};
    EXPECT_EQ(cell_text(Column::battles, full), L"4000000000");
    EXPECT_EQ(cell_text(Column::win_rate, full), L"55.56%");
    EXPECT_EQ(cell_text(Column::average_damage, full), L"1500");
    const PlayerRow empty;
    EXPECT_EQ(cell_text(Column::battles, empty), L"0");
    EXPECT_EQ(cell_text(Column::win_rate, empty), L"0.00%");
    EXPECT_EQ(cell_text(Column::average_damage, empty), L"n/a");

    // the tank statistics read "n/a" until they are there
    EXPECT_EQ(cell_text(Column::tank_battles, empty), L"n/a");
    EXPECT_EQ(cell_text(Column::tank_win_rate, empty), L"n/a");
    // Zero battles are a known value and read "0"; the win rate was not given and still reads
    // "n/a".
    const PlayerRow in_tank{.tank_battles = 0};
    EXPECT_EQ(cell_text(Column::tank_battles, in_tank), L"0");
    EXPECT_EQ(cell_text(Column::tank_win_rate, in_tank), L"n/a");
    EXPECT_EQ(cell_text(Column::tank_win_rate, PlayerRow{.tank_battles = 3, .tank_win_rate = 66.666F}),
              L"66.67%");

    // a rating is a whole number; one not known reads "n/a", unlike a rating of 0
    EXPECT_EQ(cell_text(Column::rating, PlayerRow{.rating = 1565.0F}), L"1565");
    EXPECT_EQ(cell_text(Column::tank_rating, PlayerRow{.tank_rating = 0.0F}), L"0");
    EXPECT_EQ(cell_text(Column::rating, empty), L"n/a");
    EXPECT_EQ(cell_text(Column::tank_rating, empty), L"n/a");

    Averages means;
    // A mean halfway between two whole numbers goes to the even one: 200.5 reads 200 and 12.5
    // reads 12, just as 1499.5 reads 1500 above. Columns left unset here read "n/a".
    means[Column::battles] = 200.5;
    means[Column::win_rate] = 49.996;
    means[Column::tank_battles] = 12.5;
    means[Column::rating] = 1299.6;
    const PerColumn<std::wstring> averages = averages_cells(means);
    EXPECT_EQ(averages[Column::battles], L"200");
    EXPECT_EQ(averages[Column::win_rate], L"50.00%");
    EXPECT_EQ(averages[Column::average_damage], L"n/a");
    EXPECT_EQ(averages[Column::tank_battles], L"12");
    EXPECT_EQ(averages[Column::tank_win_rate], L"n/a");
    EXPECT_EQ(averages[Column::rating], L"1300");
    EXPECT_EQ(averages[Column::tank_rating], L"n/a");
    // the text columns have no mean
    EXPECT_EQ(averages[Column::nickname], L"");
}

TEST_F(CellText, ACutNameHasNoSpaceBeforeItsDots) {
    EXPECT_EQ(tank_cell(PlayerRow{.tank_short = "WZ-111-1G FT"}, false), L"WZ-111-1G...");
    // The first five units are "Big" and two spaces, and both spaces go.
    EXPECT_EQ(nickname_cell(PlayerRow{.nickname = "Big  Bad Wolf"}, 5), L"Big...");
}

TEST_F(CellText, AFittedTextIsCutOnceWithinItsWidth) {
    // ten pixels a code unit
    const auto measure = [](std::wstring_view text) {
        return static_cast<int>(text.size()) * 10;
    };
    struct Case {
        std::wstring_view text;
        int width;
        std::wstring_view shown;
    };
    // The three dots take 30 pixels of the width. At 60 that leaves three units, enough for "a"
    // and the surrogate pair; at 50 it leaves two, which would split the pair, so only "a" stays.
    const Case cases[] = {
        {L"Commander", 90, L"Commander"},
        {L"WWWWWWWWWW", 60, L"WWW..."},
        // already cut to a number of characters: still one "..."
        {L"WWWWWWWWW...", 90, L"WWWWWW..."},
        {L"Big Bad Wolf", 70, L"Big..."},
        {L"WWWW", 20, L"..."},
        // never half a surrogate pair
        {L"a\U0001F600bcdef", 60, L"a\U0001F600..."},
        {L"a\U0001F600bcdef", 50, L"a..."},
    };
    for (const Case& c : cases) {
        const std::wstring shown = fitted_text(c.text, c.width, measure);
        EXPECT_EQ(shown, c.shown) << c.text.size() << " units in " << c.width;
        // The bare dots are the one result allowed to be wider than asked: 30 pixels in a width of
        // 20.
        EXPECT_TRUE(measure(shown) <= c.width || shown == L"...");
    }
}

TEST_F(CellText, TheLeftOutRowCountsThePlayersInEveryLanguage) {
    EXPECT_EQ(left_out_cell(9), L"... and 9 more");
    // left_out_cell reads the table at the time of the call, so each build changes the next
    // result. The number's place belongs to the language: inside the phrase in English, at its end
    // in the other two.
    build_text_table(Language::russian);
    EXPECT_EQ(left_out_cell(12), L"... \u0438 \u0435\u0449\u0451 12");
    build_text_table(Language::ukrainian);
    EXPECT_EQ(left_out_cell(1), L"... \u0456 \u0449\u0435 1");
}

} // namespace
} // namespace kestrova::overlay
