#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/battle_history.h"
#include "history/expected_values.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova::core;
using kestrova::test::TempFolder;

TankSums sums(std::uint16_t tank_id, std::int64_t n, double damage_sum) {
    // the other figures follow damage, so one column shows the arithmetic of all five
    return {tank_id, n,
            RatingFigures{damage_sum, damage_sum / 1000, damage_sum / 2000, damage_sum / 4000,
                          damage_sum / 2000}};
}

// Worked by hand: E = (sum + 25 prior) / (n + 25), the prior pooled over the tier's tanks (or over all
// tanks for one whose tier is unknown), and nothing under 5 accounts.
TEST(ExpectedValues, ThePriorIsTheTanksTierOrElseEveryTank) {
    const std::vector<TankSums> tanks{
        sums(1, 5, 5000),   // tier 5, mean 1000
        sums(2, 15, 30000), // tier 5, mean 2000: the tier's prior is 35000 / 20 = 1750
        sums(3, 4, 12000),  // tier unknown, under 5 accounts: in the pool of all tanks, without E itself
        sums(4, 10, 5000),  // tier unknown: the prior of all five tanks, 61000 / 40
        sums(5, 6, 9000),   // alone in tier 6: its prior is its own mean
    };
    const auto table = expected_table(tanks, [](std::uint16_t id) -> std::optional<std::uint8_t> {
        return id <= 2   ? std::optional<std::uint8_t>(5)
               : id == 5 ? std::optional<std::uint8_t>(6)
                         : std::nullopt;
    });
    const struct {
        std::uint16_t tank_id;
        double damage;
    } cases[] = {
        {1, (5000 + 25 * 1750.0) / 30},         // 1625
        {2, (30000 + 25 * 1750.0) / 40},        // 1843.75
        {4, (5000 + 25 * (61000.0 / 40)) / 35}, // 1232.14
        {5, 1500},
    };
    EXPECT_EQ(table.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tank_id);
        ASSERT_TRUE(table.contains(c.tank_id));
        const RatingFigures& e = table.at(c.tank_id);
        EXPECT_NEAR(e.damage, c.damage, 1e-9);
        EXPECT_NEAR(e.frags, c.damage / 1000, 1e-12);
        EXPECT_NEAR(e.spotted, c.damage / 2000, 1e-12);
        EXPECT_NEAR(e.defence, c.damage / 4000, 1e-12);
        EXPECT_NEAR(e.wins, c.damage / 2000, 1e-12);
    }
}

GarageTank garage_tank(std::uint64_t id, std::uint32_t battles, std::uint32_t damage) {
    GarageTank tank;
    tank.tank_id = id;
    tank.has_all = true;
    tank.shown = StatisticsAnswer::Counts{battles, battles / 2, damage, 0};
    tank.totals = TankTotals{battles, battles / 2, damage, battles, battles * 2, battles / 4};
    return tank;
}

// SQLite itself reads the rows, apart from the code under test.
std::vector<std::vector<double>> rows(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    const auto name = file.u8string();
    EXPECT_EQ(
        sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::vector<double>> out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<double> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            row.push_back(sqlite3_column_double(statement, c));
        }
        out.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

TEST(ExpectedValues, EachAccountCountsOnceFromItsFirstGarage) {
    const TempFolder dir{"expected-values-once"};
    const fs::path path = dir / "history.sqlite";
    GarageTank nonsense = garage_tank(12, 40, 4000);
    nonsense.totals.reset(); // wins past battles, say
    const Garages first{
        {7, {garage_tank(10, 20, 30000), garage_tank(11, 19, 50000), nonsense, garage_tank(70000, 50, 1)}},
        {8, {garage_tank(10, 40, 80000)}},
        {9, {}},
    };
    const Garages second{
        {7, {garage_tank(10, 100, 900000)}}, // met again: its new garage is not counted
        {10, {garage_tank(10, 25, 25000), garage_tank(13, 30, 60000)}},
    };
    std::vector<std::size_t> learned;
    for (const Garages* garages : {&first, &second}) {
        const auto done = with_history(
            path,
            [&](BattleHistory& history) -> std::expected<void, sqlite::Error> {
                auto n = learn_garages(history.database(), Publisher::Wargaming, "eu", *garages);
                if (!n) {
                    return std::unexpected(n.error());
                }
                learned.push_back(*n);
                // another region's and another publisher's are apart
                auto other = learn_garages(history.database(), Publisher::Lesta, "", *garages);
                return other ? std::expected<void, sqlite::Error>{} : std::unexpected(other.error());
            },
            [](const std::string&) {});
        ASSERT_TRUE(done) << done.error();
    }
    EXPECT_EQ(learned, (std::vector<std::size_t>{3, 1}));
    EXPECT_EQ(rows(path, "SELECT account_id FROM expected_accounts WHERE publisher = 'wg' AND region = 'eu' "
                         "ORDER BY account_id"),
              (std::vector<std::vector<double>>{{7}, {8}, {9}, {10}}));
    // per account, its averages: tank 10 had 1500, 2000 and 1000 damage, 1 frag and 2 spotted a battle
    EXPECT_EQ(
        rows(path, "SELECT tank_id, accounts, damage_sum, frags_sum, spotted_sum, defence_sum, "
                   "win_rate_sum FROM expected_tanks WHERE publisher = 'wg' ORDER BY tank_id"),
        (std::vector<std::vector<double>>{{10, 3, 4500, 3, 6, 0.25 + 0.25 + 0.24, 0.5 + 0.5 + 12 / 25.0},
                                          {13, 1, 2000, 1, 2, 7 / 30.0, 0.5}}));
    EXPECT_EQ(rows(path, "SELECT count(*) FROM expected_tanks"), (std::vector<std::vector<double>>{{4}}));
}

} // namespace
