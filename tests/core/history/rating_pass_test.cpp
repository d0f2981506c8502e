/*
 * Runs the rating pass end to end through core_write_tank_statistics_with_history. A local server
 * hands out made-up garages, a players file goes in, the completed file is read back by account,
 * and the history database is inspected with plain SQL. The single test makes three passes that
 * build on each other: the first fills the history with expected values, the second rates from
 * them while inserts are refused, and the third gets no history. Their order therefore matters.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>

#include <kestrova/core.h>

#include "players/players_file.h"
#include "players/players_file_reader.h"
#include "stats_server.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using kestrova::test::ScopedEnv;
using kestrova::test::StatsServer;
using kestrova::test::TempFolder;
using nlohmann::json;

// The tank players() puts its records in, and so the one the tank figures and tank ratings below
// refer to.
constexpr int battle_tank = 501;

// `battles` of a usual game: 2000 damage, 0.9 frags, 1.2 spotted, 0.6 defence a battle, half won
json tank(int tank_id, int battles, int damage_per_battle = 2000) {
    // The totals use integer division, so the averages are exact for multiples of ten: 100 battles
    // give 90 frags, 120 spotted and 60 defence. Other counts would round down and shift the
    // ratings.
    return {{"tank_id", tank_id},
            {"all",
             {{"battles", battles},
              {"wins", battles / 2},
              {"damage_dealt", damage_per_battle * battles},
              {"frags", battles * 9 / 10},
              {"spotted", battles * 12 / 10},
              {"dropped_capture_points", battles * 6 / 10}}}};
}

std::vector<PlayerRecord> players(std::initializer_list<std::uint32_t> ids) {
    std::vector<PlayerRecord> records;
    for (const std::uint32_t id : ids) {
        PlayerRecord record;
        record.account_id = id;
        // Odd accounts go to team 2 and even ones to team 1.
        record.team_number = id % 2 + 1;
        record.tank_id = battle_tank;
        records.push_back(record);
    }
    return records;
}

void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    const auto name = file.u8string();
    // SQLite takes the file name as UTF-8, hence the u8string. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives the first column of the first row, or -1 when the query fails or finds nothing, a value
// that no count expected below can match. It uses EXPECT because ASSERT needs a function returning
// void.
std::int64_t single(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    const auto name = file.u8string();
    EXPECT_EQ(sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Holds the files, environment and server for the passes of one test. The history file stays
// between passes, while the server is replaced in each.
class RatingPass : public ::testing::Test {
protected:
    // One pass through the host's entry point; the completed file's records by account.
    std::map<std::uint32_t, PlayerRecord> pass(const json& garages, const std::vector<PlayerRecord>& records,
                                               bool with_history = true) {
        // The previous server goes first, so that its folder is not removed beneath it.
        server_.reset();
        fs::remove_all(dir_ / "server");
        server_ = std::make_unique<StatsServer>(
            dir_, json{{"paths", {{"/wotb/tanks/stats/", {{{"accounts", garages}}}}}}});
        // Set anew in each pass from the new server's address, and in force until the pass
        // returns, so it covers the call below.
        const ScopedEnv host{"KESTROVA_WG_API_HOST_EU", server_->base_url()};
        EXPECT_TRUE(write_players_file(players_, records));
        // The three strings are named locals because the entry point gets bare pointers, which
        // must stay valid during the call.
        const std::u16string players = players_.u16string();
        const std::u16string completed = completed_.u16string();
        const std::u16string history = history_.u16string();
        EXPECT_EQ(core_write_tank_statistics_with_history(players.c_str(), completed.c_str(), 0,
                                                          with_history ? history.c_str() : nullptr),
                  0);
        std::map<std::uint32_t, PlayerRecord> by_account;
        if (auto read = read_players_file(completed_)) {
            for (const PlayerRecord& record : *read) {
                by_account[record.account_id] = record;
            }
        } else {
            ADD_FAILURE() << read.error();
        }
        return by_account;
    }

    // Members are built in this order and destroyed in reverse: the paths and the environment
    // below need the folder first, and the server goes before it.
    const TempFolder dir_{std::string("rating-pass-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const fs::path players_ = dir_ / "players.json";
    const fs::path completed_ = dir_ / "players.json.done";
    const fs::path history_ = dir_ / "history.sqlite";
    // Sends the core's log into the test's own folder, where the test reads it back.
    const ScopedEnv local_{"LOCALAPPDATA", (dir_ / "appdata").string()};
    const ScopedEnv region_{"KESTROVA_WG_REGION", std::nullopt};
    const ScopedEnv ids_{"KESTROVA_WG_APPLICATION_IDS", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1"};
    std::unique_ptr<StatsServer> server_;
};

// Five players of the battle's tank at the same averages: learned first, they are rated against
// themselves, exactly at expectation.
TEST_F(RatingPass, TheBattlesGaragesAreLearnedThenItsPlayersRated) {
    json garages = json::object();
    for (int id = 1; id <= 5; ++id) {
        garages[std::to_string(id)] = json::array({tank(battle_tank, 100)});
    }
    // a garage of 1,500 tanks, each played as usual but by one account only: no expected values
    for (int id = 1000; id < 2500; ++id) {
        // 1,500 tanks at 20 battles make 30,000, which leaves the battle's tank a tiny share of
        // account 1's garage.
        garages["1"].push_back(tank(id, 20));
    }
    garages["6"] = nullptr;
    garages["7"] = "not a list";
    garages["8"] = json::array(
        {{{"tank_id", battle_tank}, {"all", {{"battles", 100}, {"wins", 50}, {"damage_dealt", 200000}}}}});
    auto first = pass(garages, players({1, 2, 3, 4, 5, 6, 7, 8}));

    // the garages fetched were learned: six accounts (the hidden one and the odd value not), 1501 tanks
    EXPECT_EQ(
        single(history_, "SELECT count(*) FROM expected_accounts WHERE publisher = 'wg' AND region = 'eu'"),
        6);
    // The 1,500 tanks of account 1 and the battle's tank.
    EXPECT_EQ(single(history_, "SELECT count(*) FROM expected_tanks"), 1501);
    const auto requests = server_->requests();
    EXPECT_EQ(requests.size(), 8u);
    for (const json& request : requests) {
        // No tank filter: the whole garage is asked for, since learning and the overall rating
        // need the other tanks too.
        EXPECT_EQ(request["tank_id"], nullptr);
    }
    for (std::uint32_t id = 2; id <= 5; ++id) {
        // The battle's tank is the whole garage of these accounts, so the overall and the tank
        // rating agree.
        EXPECT_EQ(first[id].rating, 1565u) << id;
        EXPECT_EQ(first[id].tank_rating, 1565u) << id;
        EXPECT_EQ(first[id].tank_battles, 100u) << id;
    }
    // the battle's tank holds 100 of its 30,100 battles
    EXPECT_EQ(first[1].rating, std::nullopt);
    EXPECT_EQ(first[1].tank_rating, 1565u);
    for (std::uint32_t id : {6u, 7u}) {
        EXPECT_EQ(first[id].tank_battles, std::nullopt) << id;
        EXPECT_EQ(first[id].rating, std::nullopt) << id;
    }
    // without frags, spotting and defence: the tank figures, and no rating
    EXPECT_EQ(first[8].tank_battles, 100u);
    EXPECT_EQ(first[8].tank_avg_damage, 2000.0f);
    EXPECT_EQ(first[8].rating, std::nullopt);
    EXPECT_EQ(first[8].tank_rating, std::nullopt);

    // A history that takes no more: the tank figures still come, and the ratings from what it holds.
    run_sql(history_, "CREATE TRIGGER refused BEFORE INSERT ON expected_accounts "
                      "BEGIN SELECT RAISE(ABORT, 'no more writes'); END;");
    garages = json::object();
    garages["2"] = json::array({tank(battle_tank, 100, 4000)}); // twice the damage
    // Account 9 was not in the first pass, so its rating can come only from values already stored.
    garages["9"] = json::array({tank(battle_tank, 100)});
    auto second = pass(garages, players({2, 9}));
    EXPECT_EQ(second[2].tank_battles, 100u);
    // Only the damage is doubled; wins, frags, spotting and defence stay at expectation.
    EXPECT_EQ(second[2].rating, 3091u);
    EXPECT_EQ(second[9].rating, 1565u);
    EXPECT_EQ(second[9].tank_rating, 1565u);
    EXPECT_EQ(single(history_, "SELECT count(*) FROM expected_accounts"), 6);
    // Accounts 1 to 5. Account 8 is among the six learned, but its incomplete figures do not count
    // towards the tank.
    EXPECT_EQ(single(history_, "SELECT accounts FROM expected_tanks WHERE tank_id = 501"), 5);
    // The refused update shows up only in the log: pass() has already checked that the entry point
    // still returned 0.
    const auto log = kestrova::test::core_log_lines(dir_ / "appdata");
    EXPECT_TRUE(std::ranges::any_of(log, [](const std::string& line) {
        return line.starts_with("[wg] the expected values were not updated: ");
    }));

    // without a history nobody is rated, as before
    auto third = pass(garages, players({9}), false);
    // The history file with its expected values is still on disk, but a null path means it is not
    // used. The tank figures need only the server.
    EXPECT_EQ(third[9].tank_battles, 100u);
    EXPECT_EQ(third[9].rating, std::nullopt);
    EXPECT_EQ(third[9].tank_rating, std::nullopt);
}

} // namespace
