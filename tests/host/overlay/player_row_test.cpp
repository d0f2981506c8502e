/*
 * Feeds small JSON texts to parse_players_file and checks the rows it yields. Most tests go
 * through only_row, which expects one successful parse and hands back its single row to compare
 * with exact values. The last test calls the parser directly, because it needs several rows, the
 * returned flag and what a failed parse does to the caller's rows.
 */
#include <gtest/gtest.h>

#include "overlay/player_row.h"

namespace kestrova::overlay {
namespace {

// Uses EXPECT, since gtest's ASSERT macros cannot leave a function that returns a value; a default
// row stands in for an empty result so that front() is never called on it.
PlayerRow only_row(std::string_view json) {
    PlayerRows rows;
    EXPECT_TRUE(parse_players_file(json, rows)) << json;
    EXPECT_EQ(rows.size(), 1U) << json;
    return rows.empty() ? PlayerRow{} : rows.front();
}

TEST(PlayersFile, ReadsEveryFieldOfACompleteRecord) {
    const PlayerRow row = only_row(R"([{"account_id": 594859325, "nickname": "Tanker_01", "clan_tag": "WG",
        "team_number": 1, "battles": 12345, "win_rate": 55.55, "avg_damage": 1499.5, "tank_level": 10,
        "tank_short": "T-62A", "is_author": true, "platoon_id": 7, "platoon_mate_ids": [1, 2.9, "x", 3],
        "gunmarks": 2, "tank_id": 1, "boosters": [], "tank_battles": 40, "tank_win_rate": 62.5,
        "tank_avg_damage": 2000.0, "rating": 1565, "tank_rating": 2210}])");
    EXPECT_EQ(row.account_id, 594859325U);
    EXPECT_EQ(row.nickname, "Tanker_01");
    EXPECT_EQ(row.clan_tag, "WG");
    EXPECT_EQ(row.team_number, 1);
    EXPECT_EQ(row.battles, 12345U);
    EXPECT_EQ(row.win_rate, 55.55F);
    EXPECT_EQ(row.avg_damage, 1499.5F);
    EXPECT_EQ(row.tank_level, 10U);
    EXPECT_EQ(row.tank_short, "T-62A");
    EXPECT_TRUE(row.is_author);
    EXPECT_EQ(row.platoon_id, 7U);
    // 2.9 loses its fraction and "x" is dropped without costing the ids after it.
    EXPECT_EQ(row.platoon_mate_ids, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(row.gun_marks, 2U);
    EXPECT_EQ(row.tank_battles, 40U);
    EXPECT_EQ(row.tank_win_rate, 62.5F);
    EXPECT_EQ(row.rating, 1565.0F);
    EXPECT_EQ(row.tank_rating, 2210.0F);
}

TEST(PlayersFile, MistypedOrMissingKeysLeaveFieldsAbsent) {
    const PlayerRow row =
        only_row(R"([{"account_id": "1", "nickname": null, "clan_tag": 5, "team_number": "1",
        "battles": true, "win_rate": "50", "avg_damage": null, "tank_short": 10, "is_author": 1,
        "platoon_mate_ids": 4, "tank_battles": "3", "tank_win_rate": null, "rating": "1565",
        "tank_rating": null}])");
    // Comparing whole rows catches a wrong-typed value that leaks into any field. A number as
    // clan_tag counts as mistyped, while a numeric nickname is accepted.
    EXPECT_EQ(row, PlayerRow{});
}

TEST(PlayersFile, NumbersAreTruncatedToTheirLow32Bits) {
    struct Case {
        const char* json;
        std::uint32_t battles;
    };
    // The fraction goes first, towards zero: -2.5 becomes -2, then 0xFFFFFFFE. 4294967297 is 2^32
    // + 1, so 1 is left. The last value exceeds 64 bits and must give all ones.
    for (const Case& c : {Case{"12.99", 12}, Case{"-1", 0xFFFFFFFFU}, Case{"-2.5", 0xFFFFFFFEU},
                          Case{"4294967297", 1}, Case{"99999999999999999999999", 0xFFFFFFFFU}}) {
        const PlayerRow row = only_row(std::string(R"([{"battles": )") + c.json + "}]");
        EXPECT_EQ(row.battles, c.battles) << c.json;
    }
}

TEST(PlayersFile, NumericNicknameIsWrittenAsUnsignedDecimal) {
    EXPECT_EQ(only_row(R"([{"nickname": 123.7}])").nickname, "123");
    EXPECT_EQ(only_row(R"([{"nickname": -1}])").nickname, "4294967295");
    // Unlike the nickname, the team number keeps its sign.
    EXPECT_EQ(only_row(R"([{"team_number": -3}])").team_number, -3);
}

TEST(PlayersFile, SkipsNonObjectElementsAndRejectsNonArrays) {
    PlayerRows rows;
    ASSERT_TRUE(parse_players_file(R"([1, {"nickname": "a"}, "b", null, {"nickname": "c"}])", rows));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].nickname, "c");

    for (const char* bad : {"", "{}", "[{\"nickname\": ", "\"players\"", "[1,]"}) {
        // Filled beforehand to show that a failed parse leaves the caller's rows untouched, even
        // when the text breaks off inside a record.
        PlayerRows kept{PlayerRow{.nickname = "kept"}};
        EXPECT_FALSE(parse_players_file(bad, kept)) << bad;
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_EQ(kept.front().nickname, "kept");
    }
    // rows still holds two players here, so an empty array must replace them and still count as
    // success.
    EXPECT_TRUE(parse_players_file("[]", rows));
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace kestrova::overlay
