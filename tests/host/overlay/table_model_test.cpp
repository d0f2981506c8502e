/*
 * Pins down the overlay table's model functions on hand-built rows, with no window or game
 * involved. Rows go in as optionals, so a missing value and a zero can be told apart, and the
 * results are read back mostly as lists of nicknames, column flags or means. The tests follow a
 * table's path: rows are split into two teams, sorted by mode, given columns, numbered by platoon
 * and averaged. They share no state, and each builds its own rows.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "overlay/table_model.h"

namespace kestrova::overlay {
namespace {

// Reduces rows to their nicknames in row order, so one vector comparison checks both which rows
// are present and how they are ordered.
std::vector<std::string> nicknames(const PlayerRows& rows) {
    std::vector<std::string> names;
    for (const PlayerRow& row : rows) {
        names.push_back(row.nickname);
    }
    return names;
}

PlayerRow in_team(std::string nickname, std::optional<std::int32_t> team, bool author = false) {
    return PlayerRow{.nickname = std::move(nickname), .team_number = team, .is_author = author};
}

TEST(SplitTeams, AlliesAreTheAuthorsTeamAndOtherTeamsAreDropped) {
    // The author is in team 1, so the team 1 rows become allies in their input order and b1 from
    // team 2 is the enemy. Team 3 and the row without a team land in neither list.
    const PlayerRows rows{in_team("a1", 1),
                          in_team("b1", 2),
                          in_team("author", 1, true),
                          in_team("c", 3),
                          in_team("none", std::nullopt),
                          in_team("a2", 1)};
    const Teams teams = split_teams(rows);
    EXPECT_EQ(nicknames(teams.allies), (std::vector<std::string>{"a1", "author", "a2"}));
    EXPECT_EQ(nicknames(teams.enemies), (std::vector<std::string>{"b1"}));
}

TEST(SplitTeams, WithoutAUsableAuthorTeamTwoIsAllied) {
    // an author in team 3 does not count
    const Teams teams = split_teams({in_team("a", 1), in_team("odd", 3, true), in_team("b", 2)});
    EXPECT_EQ(nicknames(teams.allies), (std::vector<std::string>{"b"}));
    EXPECT_EQ(nicknames(teams.enemies), (std::vector<std::string>{"a"}));
}

TEST(SortRows, EachModeOrdersByItsKeyThenItsTieBreak) {
    // Each helper fills just the nickname and the key its mode sorts by, so no other field can
    // explain the resulting order.
    const auto tank = [](std::string nick, std::optional<std::uint32_t> level,
                         std::optional<std::string> name) {
        return PlayerRow{.nickname = std::move(nick), .tank_level = level, .tank_short = std::move(name)};
    };
    const auto rate = [](std::string nick, std::optional<float> value) {
        return PlayerRow{.nickname = std::move(nick), .win_rate = value};
    };
    const auto damage = [](std::string nick, std::optional<float> value) {
        return PlayerRow{.nickname = std::move(nick), .avg_damage = value};
    };
    const auto battles = [](std::string nick, std::optional<std::uint32_t> value) {
        return PlayerRow{.nickname = std::move(nick), .battles = value};
    };
    struct Case {
        // A plain int rather than SortMode, so a case can hold a value such as 9 that is not one
        // of the modes 1 to 4.
        int mode;
        PlayerRows rows;
        std::vector<std::string> expected;
    };
    // Two cases go beyond "missing goes last". A win rate of -20000 sorts below a missing one, so
    // the missing value takes part in the comparison with a value of its own. The 3000000000
    // battles exceed the signed 32-bit maximum of 2147483647 and would turn negative, and so sort
    // last, if compared as signed.
    const std::vector<Case> cases{
        // level descending, then the tank name byte-wise (L before T), then the nickname case-sensitively
        {1,
         {tank("t8", 8, "IS"), tank("t62", 10, "T-62A"), tank("leo", 10, "Leopard 1"), tank("b", 10, "T-62A"),
          tank("B", 10, "T-62A"), tank("none", std::nullopt, std::nullopt)},
         {"leo", "B", "b", "t62", "t8", "none"}},
        // a proper prefix first, a missing name as the empty one
        {1, {tank("x", 5, "KV-1S"), tank("y", 5, "KV-1"), tank("z", 5, std::nullopt)}, {"z", "y", "x"}},
        // outside 2..4 sorts like the game
        {9, {tank("low", 1, "A"), tank("high", 9, "A")}, {"high", "low"}},
        // equal keys by nickname ignoring case; a missing win rate last
        {2,
         {rate("none", std::nullopt), rate("bravo", 55.0F), rate("Alpha", 55.0F), rate("top", 70.0F)},
         {"top", "Alpha", "bravo", "none"}},
        {2, {rate("neg", -20000.0F), rate("none", std::nullopt)}, {"none", "neg"}},
        {3,
         {damage("none", std::nullopt), damage("b", 1500.0F), damage("A", 1500.0F), damage("hi", 3000.0F)},
         {"hi", "A", "b", "none"}},
        // battles compare unsigned, a missing count as 0
        {4,
         {battles("none", std::nullopt), battles("zero", 0), battles("big", 3000000000U), battles("mid", 10)},
         {"big", "mid", "none", "zero"}},
    };
    for (const Case& c : cases) {
        // sort_rows works in place and the case is const, so it gets a copy.
        PlayerRows rows = c.rows;
        sort_rows(rows, static_cast<SortMode>(c.mode));
        EXPECT_EQ(nicknames(rows), c.expected) << "mode " << c.mode;
    }
}

TEST(ChooseColumns, SmartDisplayShowsNicknamesOnlyWhenTanksRepeat) {
    const ColumnSet all{true, true, true, true, true};
    // The first flag is the nickname and the second the tank. Smart display may override these
    // two; the other three must come through unchanged.
    const ColumnSet no_tank{true, false, true, false, true};
    const auto drives = [](std::optional<std::string> tank) {
        return PlayerRow{.tank_short = std::move(tank)};
    };

    // A and B differ and the third row has no tank, so nothing repeats: the tank column is
    // switched on and the nickname off, although the flags ask for the opposite.
    const ShownColumns different =
        choose_columns({drives("A"), drives("B"), drives(std::nullopt)}, no_tank, true);
    EXPECT_EQ(different.columns, (ColumnSet{false, true, true, false, true}));
    EXPECT_TRUE(different.tank_only);

    // two rows without a tank are not two equal tanks
    EXPECT_FALSE(shows(choose_columns({drives(std::nullopt), drives(std::nullopt)}, all, true).columns,
                       Column::nickname));
    // A occurs twice, so the tank alone no longer identifies a row and the nickname has to stay.
    const ShownColumns repeated = choose_columns({drives("A"), drives("B"), drives("A")}, all, true);
    EXPECT_TRUE(shows(repeated.columns, Column::nickname));
    EXPECT_FALSE(repeated.tank_only);

    // without smart display the flags decide, and hiding the nickname alone makes it tank-only
    EXPECT_EQ(choose_columns({drives("A"), drives("A")}, no_tank, false).columns, no_tank);
    // Without rows the flags alone decide. Tank-only needs the tank shown as well as the nickname
    // hidden, so hiding both is not enough.
    EXPECT_TRUE(choose_columns({}, ColumnSet{false, true, false, false, false}, false).tank_only);
    EXPECT_FALSE(choose_columns({}, ColumnSet{false, false, true, true, true}, false).tank_only);
}

TEST(NumberPlatoons, CyclesOneToThreeInDisplayOrder) {
    const auto member = [](std::optional<std::uint32_t> platoon, std::vector<std::uint32_t> mates) {
        return PlayerRow{.platoon_id = platoon, .platoon_mate_ids = std::move(mates)};
    };
    // Trace: 40 gets 1, 10 gets 2, 20 gets 3 and 50 wraps round to 1, while later rows of 40 and
    // 10 reuse their number. A row needs both an id and mates: the third lacks the id, and 30
    // lacks mates and uses up no number.
    const PlayerRows rows{member(40, {1}), member(10, {2}), member(std::nullopt, {3}), member(40, {4}),
                          member(30, {}),  member(20, {5}), member(50, {6}),           member(10, {7})};
    const std::vector<std::optional<int>> expected{1, 2, std::nullopt, 1, std::nullopt, 3, 1, 2};
    EXPECT_EQ(number_platoons(rows), expected);
}

TEST(ComputeAverages, EachMeanCountsOnlyRowsThatHaveTheValue) {
    const PlayerRows rows{PlayerRow{.battles = 100, .win_rate = 50.0F, .rating = 1000.0F, .tank_battles = 0},
                          PlayerRow{.battles = 301,
                                    .win_rate = std::nullopt,
                                    .tank_battles = 9,
                                    .tank_win_rate = 40.0F,
                                    .tank_rating = 0.0F},
                          PlayerRow{.battles = std::nullopt, .win_rate = 61.0F, .rating = 2001.0F}};
    // Battles give (100 + 301) / 2 = 200.5, since the third row is left out instead of counted as
    // 0. Win rate gives (50 + 61) / 2 = 55.5.
    const Averages averages = compute_averages(rows);
    // The -1 makes an absent mean fail the comparison instead of reading an empty optional.
    EXPECT_DOUBLE_EQ(averages[Column::battles].value_or(-1), 200.5);
    EXPECT_DOUBLE_EQ(averages[Column::win_rate].value_or(-1), 55.5);
    EXPECT_FALSE(averages[Column::average_damage].has_value());
    // a tank never played counts as 0 battles; its win rate is not there to count
    EXPECT_DOUBLE_EQ(averages[Column::tank_battles].value_or(-1), 4.5);
    EXPECT_DOUBLE_EQ(averages[Column::tank_win_rate].value_or(-1), 40.0);
    // a player without a rating is left out of the mean; a rating of 0 is counted
    EXPECT_DOUBLE_EQ(averages[Column::rating].value_or(-1), 1500.5);
    // Here the -1 also separates a real mean of 0 from no mean at all.
    EXPECT_DOUBLE_EQ(averages[Column::tank_rating].value_or(-1), 0.0);
    // No rows means no mean, not a division by zero.
    EXPECT_FALSE(compute_averages({})[Column::battles].has_value());
}

} // namespace
} // namespace kestrova::overlay
