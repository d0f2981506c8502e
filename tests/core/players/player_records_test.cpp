/*
 * Feeds hand-made replay payloads through collect_roster and build_player_records and checks the
 * records that come out. Small helpers make the payloads; build() passes them to one Roster in the
 * order given, then hands that roster over to be turned into sorted records. The order matters,
 * because a later payload merges into what earlier ones left. The tests cover merging, where team
 * and sort order come from, platoons, the author mark and payloads that add nothing.
 */
#include <gtest/gtest.h>
#include <initializer_list>

#include <kestrova/replay/payload.h>

#include "players/player_records.h"
#include "players/roster.h"

namespace kestrova::core {
namespace {

using replay::CreatePayload;
using replay::MethodPayload;
using replay::Payload;
using replay::Player;

Player player(std::uint32_t account, std::string nickname, std::uint32_t team) {
    Player p;
    p.account_id = account;
    p.nickname = std::move(nickname);
    p.team_number = team;
    return p;
}

Payload arena(std::vector<Player> players, std::uint32_t method = 47) {
    MethodPayload m;
    m.method_id = method;
    // Both nested optionals have to be filled: an arena update without a player list adds nobody,
    // as the last test of this group shows.
    m.arena_update.emplace().players.emplace().players = std::move(players);
    return m;
}

// An order of nullopt leaves the account list absent, and empty categories leave that map absent
// too, so a packet can carry either, both or neither.
Payload create(std::string nickname, std::optional<std::vector<std::uint64_t>> order,
               std::vector<std::pair<std::uint64_t, std::uint8_t>> categories = {}) {
    CreatePayload c;
    c.nickname = std::move(nickname);
    c.base_player_create->account_database_ids = std::move(order);
    if (!categories.empty()) {
        auto& map = c.base_player_create->players_battle_categories_ids.emplace();
        for (const auto& [id, category] : categories) {
            map.emplace_back(id, replay::BattleCategory{category, 0});
        }
    }
    return c;
}

// An empty TankLookup cannot be called, so it is replaced here by one that knows no tank; tests
// that don't care about tanks can leave the argument out.
std::vector<PlayerRecord> build(std::initializer_list<Payload> payloads, const TankLookup& tanks = {}) {
    Roster roster;
    for (const Payload& payload : payloads) {
        collect_roster(roster, payload);
    }
    return build_player_records(std::move(roster), tanks ? tanks : TankLookup([](std::uint16_t) {
                                    return std::optional<TankInfoOwned>{};
                                }));
}

std::vector<std::uint32_t> ids(const std::vector<PlayerRecord>& records) {
    std::vector<std::uint32_t> out;
    for (const PlayerRecord& r : records) {
        out.push_back(r.account_id);
    }
    return out;
}

TEST(PlayerRecords, MergesRepeatedAccountsByEachTablesRule) {
    Player first = player(10, "First", 1);
    first.clan_tag = "OLD";
    first.boosters = {"b1"};
    // The tank id is read from the first two bytes, low byte first: 0x01 + 0x02 * 256 = 513. The
    // third byte plays no part.
    first.serialized_veh_data = std::vector<std::uint8_t>{0x01, 0x02, 0xff};
    first.gun_marks = replay::GunMarks{2};
    Player again = player(10, "Second", 2);
    again.clan_tag = "NEW";
    // Gun marks are clamped to 0..255, so 300 becomes 255 here and the -1 of the other player
    // becomes 0.
    again.gun_marks = replay::GunMarks{300}; // the boosters list is empty: the first one stays
    Player other = player(11, "", 1);
    other.gun_marks = replay::GunMarks{-1};
    other.serialized_veh_data = std::vector<std::uint8_t>{0x07};

    const auto records = build({arena({first}), arena({again, other})}, [](std::uint16_t id) {
        return id == 513 ? std::optional(TankInfoOwned{7, "IS"}) : std::nullopt;
    });
    ASSERT_EQ(records.size(), 2u);
    const PlayerRecord& r10 = records[1]; // team 2 now, after 11 of team 1
    EXPECT_EQ(r10.account_id, 10u);
    // The nickname keeps its first value, while the team and the clan tag take the latest one.
    EXPECT_EQ(r10.nickname, "First");
    EXPECT_EQ(r10.team_number, 2u);
    EXPECT_EQ(r10.clan_tag, "NEW");
    EXPECT_EQ(r10.gunmarks, 255);
    EXPECT_EQ(r10.boosters, std::vector<std::string>{"b1"});
    EXPECT_EQ(r10.tank_id, 513);
    EXPECT_EQ(r10.tank_level, 7);
    EXPECT_EQ(r10.tank_short, "IS");
    const PlayerRecord& r11 = records[0];
    EXPECT_EQ(r11.nickname, ""); // an empty nickname is still a nickname
    EXPECT_EQ(r11.gunmarks, 0);
    EXPECT_FALSE(r11.tank_id); // one byte of vehicle data names no tank
}

TEST(PlayerRecords, CreatePacketsGiveOrderTeamsAndAccountsOfTheirOwn) {
    // 2^32 does not fit an account id and is dropped from both the order and the categories
    const auto records = build({
        create("Author", std::vector<std::uint64_t>{30, 4294967296ull, 20},
               {{20, 0}, {30, 1}, {40, 1}, {50, 7}, {4294967296ull, 0}}),
        create("NotTheAuthor", std::nullopt), // no list: the order stays
    });
    // Category 0 gives team 1 and category 1 gives team 2; 7 gives none, so 50 sorts last. Team
    // outranks the order list, which is why 20 precedes 30 although the list has them the other
    // way round. 40 is not in the list and follows 30 within team 2.
    EXPECT_EQ(ids(records), (std::vector<std::uint32_t>{20, 30, 40, 50}));
    EXPECT_EQ(records[0].team_number, 1u);
    EXPECT_EQ(records[1].team_number, 2u);
    EXPECT_EQ(records[2].team_number, 2u);
    EXPECT_FALSE(records[3].team_number);
    EXPECT_FALSE(records[3].nickname);
}

TEST(PlayerRecords, SortsByTeamThenBattlePositionThenId) {
    // the order list names 3 twice: its later place counts; 9 and 8 are not in the list
    const auto records = build({
        create("x", std::vector<std::uint64_t>{3, 1, 2, 3}),
        arena({player(1, "a", 2), player(2, "b", 1), player(3, "c", 1), player(8, "d", 1), player(9, "e", 2),
               player(5, "f", 0), player(4, "g", 9)}),
    });
    // Positions in the list are 1 for account 1, 2 for account 2 and 3 for account 3. Team 1 is
    // therefore 2, 3, then the unlisted 8; team 2 is 1, then 9. Teams 9 and 0 are neither 1 nor 2,
    // so their players come last, by id alone: 4 before 5.
    EXPECT_EQ(ids(records), (std::vector<std::uint32_t>{2, 3, 8, 1, 9, 4, 5}));
}

TEST(PlayerRecords, TeamFallbackSplitsTheAccountOrderInHalves) {
    // With an odd count the second half gets the extra player: 13 accounts split into 6 and 7, 14
    // into 7 and 7.
    for (const std::uint64_t count : {14u, 13u}) {
        std::vector<std::uint64_t> order;
        std::vector<Player> players;
        for (std::uint64_t i = 0; i < count; ++i) {
            order.push_back(100 - i); // descending, so the split follows the list and not the ids
            // Team 5 is neither 1 nor 2, so no player brings a usable team and the fallback has to
            // decide.
            players.push_back(player(static_cast<std::uint32_t>(100 - i), "p", 5));
        }
        const auto records = build({create("p", order), arena(players)});
        std::size_t team1 = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].account_id, order[i]);
            team1 += records[i].team_number == 1u;
        }
        EXPECT_EQ(team1, count / 2) << count;
        EXPECT_EQ(records.back().team_number, 2u);
    }
}

TEST(PlayerRecords, PlatoonMatesShareTeamAndPrebattleId) {
    auto in_platoon = [](std::uint32_t account, std::uint32_t team, std::uint32_t prebattle) {
        Player p = player(account, "p" + std::to_string(account), team);
        p.prebattle_id = prebattle;
        return p;
    };
    const auto records = build({arena({
        in_platoon(1, 1, 50),
        in_platoon(3, 1, 50),
        in_platoon(2, 1, 50), // a platoon of three
        in_platoon(4, 2, 50), // same id, other team: alone
        in_platoon(5, 1, 0),  // prebattle 0: no platoon
        player(6, "p6", 2),
    })});
    struct Expect {
        std::uint32_t account;
        std::optional<std::uint32_t> platoon;
        std::optional<std::vector<std::uint32_t>> mates;
    };
    // Listed in output order, team first and then id. Mates exclude the player and are ascending,
    // although 3 arrived before 2. Account 4 keeps its platoon id even without mates, and its
    // mates are absent, not an empty list.
    const Expect expected[] = {
        {1, 50, std::vector<std::uint32_t>{2, 3}},
        {2, 50, std::vector<std::uint32_t>{1, 3}},
        {3, 50, std::vector<std::uint32_t>{1, 2}},
        {5, std::nullopt, std::nullopt},
        {4, 50, std::nullopt},
        {6, std::nullopt, std::nullopt},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].account_id, expected[i].account);
        EXPECT_EQ(records[i].platoon_id, expected[i].platoon) << expected[i].account;
        EXPECT_EQ(records[i].platoon_mate_ids, expected[i].mates) << expected[i].account;
    }
}

TEST(PlayerRecords, MarksTheFirstAccountWhoseNicknameMatchesInAnyCase) {
    const auto records = build({
        create("ТанкИСТ_ёж", std::nullopt),
        create("Other", std::nullopt),
        arena({player(7, "танкист_Ёж", 1), player(3, "ТАНКИСТ_ЁЖ", 2), player(5, "Other", 1)}),
    });
    // Without an order list, team 1 gives 5 and 7 and team 2 gives 3. The author is thus the last
    // record here, which shows that the search for the nickname does not follow the output order.
    // The name comes from the first create packet, so "Other" marks nobody.
    ASSERT_EQ(ids(records), (std::vector<std::uint32_t>{5, 7, 3}));
    EXPECT_FALSE(records[0].is_author);
    EXPECT_FALSE(records[1].is_author); // 3 comes first in ascending id order
    EXPECT_EQ(records[2].is_author, true);
}

TEST(PlayerRecords, IgnoresPayloadsWithoutRosterData) {
    MethodPayload no_players;
    no_players.method_id = 48;
    no_players.arena_update.emplace();
    MethodPayload undecoded;
    undecoded.method_id = 49;
    // Three ways to carry no players: an unknown payload, an arena update without a player list,
    // and a method payload with no arena update at all.
    const auto records = build({Payload{replay::UnknownPayload{0}}, Payload{no_players}, Payload{undecoded}});
    EXPECT_TRUE(records.empty());
}

} // namespace
} // namespace kestrova::core
