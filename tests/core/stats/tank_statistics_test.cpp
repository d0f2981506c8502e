#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <kestrova/core.h>

#include "players/players_file.h"
#include "players/players_file_reader.h"
#include "stats/statistics.h"
#include "stats/tank_statistics.h"
#include "stats_server.h"
#include "test_env.h"

namespace kestrova::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ScopedEnv;
using test::StatsServer;
using test::TempFolder;

const std::string wg_id_a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1";
const std::string wg_id_b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2";
const std::string lesta_id = "cccccccccccccccccccccccccccccc03";
const std::string tanks_path = "/wotb/tanks/stats/";

json tank(int tank_id, int battles, int wins, long long damage) {
    return {{"tank_id", tank_id}, {"all", {{"battles", battles}, {"wins", wins}, {"damage_dealt", damage}}}};
}

PlayerRecord player(std::uint32_t account_id, std::optional<std::uint16_t> tank_id) {
    PlayerRecord record;
    record.account_id = account_id;
    record.nickname = "p" + std::to_string(account_id);
    record.team_number = 1;
    record.battles = 1000;
    record.win_rate = 51.5f;
    record.avg_damage = 1234.5f;
    record.tank_id = tank_id;
    return record;
}

std::vector<PlayerRecord> players(std::uint32_t count) {
    std::vector<PlayerRecord> records;
    for (std::uint32_t i = 1; i <= count; ++i) {
        records.push_back(player(i, static_cast<std::uint16_t>(100 + i)));
    }
    return records;
}

// An answer for each of `count` players: 10 battles in their tank, 6 won, 15000 damage.
json answers_for(std::uint32_t count) {
    json accounts = json::object();
    for (std::uint32_t i = 1; i <= count; ++i) {
        accounts[std::to_string(i)] = json::array({tank(static_cast<int>(100 + i), 10, 6, 15000)});
    }
    return accounts;
}

// One server per test for both publishers; the pass runs through the C entry point on a players file.
class TankStatistics : public ::testing::Test {
protected:
    // a fresh server each time: its folder holds the port and the requests
    void serve(const json& steps, StatsServer::Options options = {}) {
        env_.clear();
        server_.reset();
        fs::remove_all(dir_ / "server");
        server_ = std::make_unique<StatsServer>(dir_, json{{"paths", {{tanks_path, steps}}}}, options);
        for (const char* name : {"KESTROVA_WG_API_HOST_EU", "KESTROVA_LESTA_API_HOST"}) {
            env_.push_back(std::make_unique<ScopedEnv>(name, server_->base_url()));
        }
    }
    void write(const std::vector<PlayerRecord>& records) {
        ASSERT_TRUE(write_players_file(file_, records));
        career_ = test::read_file(file_);
    }
    int pass(std::uint8_t publisher = 0) {
        const std::u16string path = file_.u16string();
        return core_add_tank_statistics(path.c_str(), publisher);
    }
    std::string text() const { return test::read_file(file_); }
    std::vector<json> requests() const { return server_->requests(); }
    std::vector<std::string> log() const { return test::core_log_lines(dir_ / "appdata"); }
    // the whole garage: no tank id
    std::string url(std::uint32_t account) const {
        return server_->base_url() + tanks_path +
               "?application_id=***&account_id=" + std::to_string(account) +
               "&fields=tank_id,all.battles,all.wins,all.damage_dealt,all.frags,all.spotted,"
               "all.dropped_capture_points";
    }

    TempFolder dir_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path file_ = dir_ / "players_1.json";
    std::string career_;
    ScopedEnv local_{"LOCALAPPDATA", (dir_ / "appdata").string()};
    ScopedEnv region_{"KESTROVA_WG_REGION", std::nullopt};
    ScopedEnv wg_ids_{"KESTROVA_WG_APPLICATION_IDS", wg_id_a + "," + wg_id_b};
    ScopedEnv lesta_ids_{"KESTROVA_LESTA_APPLICATION_IDS", lesta_id};
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<StatsServer> server_;
};

TEST_F(TankStatistics, EachKindOfAnswerGivesItsFigures) {
    serve({{{"accounts",
             {{"1", json::array({tank(101, 11, 5, 770)})},
              {"2", json::array()},
              {"3", nullptr},
              {"4", json::array({tank(999, 4, 2, 700)})},
              {"5", "not a list"},
              {"7", json::array({tank(107, 0, 0, 0)})}}}}});
    auto records = players(7);
    records[5].tank_id.reset(); // no vehicle: not asked
    records[0].is_author = true;
    write(records);

    ASSERT_EQ(pass(), 0);

    const std::string file = text();
    PlayerRecord expected = records[0];
    expected.tank_battles = 11;
    expected.tank_win_rate = 5.0f / 11.0f * 100.0f;
    expected.tank_avg_damage = 70.0f;
    auto expected_records = records;
    expected_records[0] = expected;
    expected_records[1].tank_battles = 0; // an empty list: never played that tank
    expected_records[3].tank_battles = 0; // the list names another tank only
    expected_records[6].tank_battles = 0;
    // 3 (null) and 5 (another value) have none of the three
    EXPECT_EQ(file, format_players_file(expected_records));
    EXPECT_NE(file.find("\"tank_battles\": 11,\n    \"tank_win_rate\": 45.4545"), std::string::npos) << file;

    auto seen = requests();
    ASSERT_EQ(seen.size(), 6u);
    std::ranges::sort(seen, {},
                      [](const json& r) { return std::stoi(r["account_ids"][0].get<std::string>()); });
    EXPECT_EQ(seen[0]["tank_id"], nullptr);
    EXPECT_EQ(seen[0]["user_agent"], "Kestrova by Dravik/1.0");
    // the n-th request takes the n-th id of the rotation
    const std::vector<std::string> rotation = {wg_id_a, wg_id_b, wg_id_a, wg_id_b, wg_id_a, wg_id_b};
    std::vector<std::string> ids;
    for (const json& r : seen) {
        ids.push_back(r["application_id"]);
    }
    EXPECT_EQ(ids, rotation);
    auto lines = log();
    std::ranges::sort(lines);
    EXPECT_EQ(lines.front(), "[wg] GET " + url(1));
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(TankStatistics, LestaUsesItsOwnHostAndIds) {
    serve({{{"accounts", answers_for(2)}}});
    write(players(2));

    ASSERT_EQ(pass(1), 0);

    for (const json& request : requests()) {
        EXPECT_EQ(request["application_id"], lesta_id);
    }
    EXPECT_NE(text().find("\"tank_win_rate\": 60.0"), std::string::npos);
    EXPECT_EQ(log().at(0).rfind("[lesta] GET ", 0), 0u);
}

// The pass's requests come through the platform's TLS too, four clients at once.
TEST_F(TankStatistics, HttpsServiceCompletesTheFile) {
    serve({{{"accounts", answers_for(6)}}}, {.tls = true});
    const test::TrustTestCa trust;
    write(players(6));

    ASSERT_EQ(pass(), 0);

    EXPECT_EQ(requests().size(), 6u);
    EXPECT_NE(text().find("\"tank_avg_damage\": 1500.0"), std::string::npos);
}

// A refused id, a service that only fails and an unusable file: each leaves the career file as it was.
TEST_F(TankStatistics, AFailedPassLeavesTheCareerFile) {
    const struct {
        const char* name;
        json steps;
        std::uint8_t publisher;
        std::size_t most_requests;
        std::string log_line;
    } cases[] = {
        // each of the four threads tries both ids once
        {"refused ids",
         {{{"accounts", json::object()},
           {"status_field", "error"},
           {"extra", {{"error", {{"code", 407}, {"message", "INVALID_APPLICATION_ID"}}}}}}},
         0,
         8,
         "[wg] tank statistics not added: wg api refused the application id aaa1, bbb2"},
        // another error of the service: no retry, and no request after it
        {"refused, Lesta",
         {{{"accounts", json::object()}, {"status_field", "error"}}},
         1,
         4,
         "[lesta] tank statistics not added: lesta api status not ok"},
        {"failing", {{{"status", 503}}}, 0, 15, "[wg] tank statistics not added: wg api retries exhausted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.steps);
        write(players(5));

        EXPECT_EQ(pass(c.publisher), 1);

        EXPECT_EQ(text(), career_);
        EXPECT_LE(requests().size(), c.most_requests);
        EXPECT_GE(requests().size(), 1u);
        const auto lines = log();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.log_line);
        fs::remove(dir_ / "appdata" / "Kestrova" / "log.txt");
    }
    // with three attempts per request
    EXPECT_EQ(requests().size(), 15u);
    serve({{{"status", 503}}});
    write(players(1));
    ASSERT_EQ(pass(), 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"[wg] GET " + url(1),
                                               "[wg] http=503 for " + url(1) + " (attempt 1/3)",
                                               "[wg] http=503 for " + url(1) + " (attempt 2/3)",
                                               "[wg] http=503 for " + url(1) + " (attempt 3/3)",
                                               "[wg] tank statistics not added: wg api retries exhausted"}));
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 3u);
    // the usual pauses: 400 ms after the first attempt, 800 ms after the second
    EXPECT_GE(seen[1]["time"].get<double>() - seen[0]["time"].get<double>(), 0.4 - 0.02);
    EXPECT_GE(seen[2]["time"].get<double>() - seen[1]["time"].get<double>(), 0.8 - 0.02);

    std::ofstream(file_, std::ios::trunc) << R"([{"account_id": "7"}])";
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(test::read_file(file_), R"([{"account_id": "7"}])");
    EXPECT_EQ(requests().size(), 3u);
}

// Four requests in flight: fourteen players whose answers take 0.5 s each are done in four rounds.
TEST_F(TankStatistics, ASlowServiceIsAskedFourAtATime) {
    serve({{{"accounts", answers_for(14)}, {"delay", 0.5}}});
    write(players(14));

    ASSERT_EQ(pass(), 0);

    auto seen = requests();
    ASSERT_EQ(seen.size(), 14u);
    std::ranges::sort(seen, {}, [](const json& r) { return r["time"].get<double>(); });
    // each request arrives as one of the four before it has been answered
    for (std::size_t i = 4; i < seen.size(); ++i) {
        EXPECT_GE(seen[i]["time"].get<double>() - seen[i - 4]["time"].get<double>(), 0.5 - 0.02) << i;
    }
    EXPECT_LT(seen[3]["time"].get<double>() - seen[0]["time"].get<double>(), 0.5);
    const std::string file = text();
    EXPECT_EQ(std::ranges::count(file, '\n'), std::ranges::count(career_, '\n') + 14 * 3);
}

// A service that takes long to fail: no request or retry starts once the pass's budget is spent.
TEST_F(TankStatistics, ThePassStopsAskingWhenItsTimeIsUp) {
    serve({{{"status", 503}, {"delay", 0.3}}});
    auto records = players(14);

    const auto started = std::chrono::steady_clock::now();
    const auto count =
        fetch_tank_statistics(records, Publisher::Wargaming, sleep_for_retry, std::chrono::milliseconds(500));
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(count);
    EXPECT_EQ(count.error(), "wg api retries exhausted");
    // the first four requests, and nothing after their failures
    EXPECT_EQ(requests().size(), 4u);
    EXPECT_LT(took, std::chrono::seconds(2));
    for (const PlayerRecord& record : records) {
        EXPECT_EQ(record.tank_battles, std::nullopt);
    }
}

// Measured at the server: no application id is used more than ten times in any second.
TEST_F(TankStatistics, EachIdIsUsedAtMostTenTimesASecond) {
    serve({{{"status", 500}, {"times", 6}}, {{"accounts", answers_for(30)}}});
    write(players(30));

    ASSERT_EQ(pass(), 0);

    std::map<std::string, std::vector<double>> times;
    for (const json& request : requests()) {
        times[request["application_id"]].push_back(request["time"].get<double>());
    }
    ASSERT_EQ(times.size(), 2u);
    std::size_t total = 0;
    for (auto& [id, at] : times) {
        std::ranges::sort(at);
        total += at.size();
        ASSERT_GE(at.size(), 11u) << id;
        for (std::size_t i = 10; i < at.size(); ++i) {
            // eleven requests of one id span at least a second (less the arrival's jitter)
            EXPECT_GE(at[i] - at[i - 10], 1.0 - 0.02) << id << " request " << i;
        }
    }
    EXPECT_EQ(total, 36u) << "30 players, six of their attempts failed and were repeated";
}

// Figures no tank can have are shown as missing, all three of them, and never as numbers cut to fit.
TEST_F(TankStatistics, OutOfRangeFiguresAreMissing) {
    const struct {
        const char* name;
        json all;
        std::optional<std::uint32_t> battles; // nothing: all three missing
    } cases[] = {
        {"battles past 32 bits", {{"battles", 4294967303LL}, {"wins", 3}, {"damage_dealt", 700}}, {}},
        {"more wins than battles", {{"battles", 2}, {"wins", 3}, {"damage_dealt", 700}}, {}},
        {"battles not a whole number", {{"battles", 10.0}, {"wins", 6}, {"damage_dealt", 700}}, {}},
        {"wins not a whole number", {{"battles", 10}, {"wins", 6.0}, {"damage_dealt", 700}}, {}},
        {"negative damage", {{"battles", 10}, {"wins", 6}, {"damage_dealt", -700}}, {}},
        {"battles a string", {{"battles", "10"}, {"wins", 6}, {"damage_dealt", 700}}, {}},
        {"the largest count",
         {{"battles", 4294967295LL}, {"wins", 4294967295LL}, {"damage_dealt", 0}},
         4294967295u},
        {"as many wins as battles", {{"battles", 7}, {"wins", 7}, {"damage_dealt", 700}}, 7u},
    };
    json garages = json::object();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        garages[std::to_string(i + 1)] = json::array({{{"tank_id", 101 + i}, {"all", cases[i].all}}});
    }
    serve({{{"accounts", garages}}});
    write(players(static_cast<std::uint32_t>(std::size(cases))));

    ASSERT_EQ(pass(), 0);

    const auto records = read_players_file(file_);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRecord& record = (*records)[i];
        EXPECT_EQ(record.tank_battles, cases[i].battles);
        EXPECT_EQ(record.tank_win_rate.has_value(), cases[i].battles.has_value());
        EXPECT_EQ(record.tank_avg_damage.has_value(), cases[i].battles.has_value());
        // the career figures stay as the export wrote them
        EXPECT_EQ(record.battles, 1000u);
        EXPECT_EQ(record.win_rate, 51.5f);
    }
    EXPECT_EQ((*records)[6].tank_win_rate, 100.0f);
}

// Two passes at once, and the id checks beside them: measured at the server, still no application id
// is used more than ten times in any second.
TEST_F(TankStatistics, TheRateHoldsForEveryRequestOfTheProcess) {
    env_.clear();
    server_ = std::make_unique<StatsServer>(
        dir_, json{{"paths",
                    {{tanks_path, {{{"accounts", answers_for(24)}}}},
                     {"/wotb/account/info/", {{{"accounts", {{"1", {{"statistics", json::object()}}}}}}}}}}});
    env_.push_back(std::make_unique<ScopedEnv>("KESTROVA_WG_API_HOST_EU", server_->base_url()));
    auto first = players(24);
    auto second = players(24);
    {
        std::jthread other([&] { ASSERT_TRUE(fetch_tank_statistics(second, Publisher::Wargaming)); });
        std::jthread checks([] {
            for (int i = 0; i < 6; ++i) {
                check_application_id(wg_id_a, Publisher::Wargaming);
            }
        });
        ASSERT_TRUE(fetch_tank_statistics(first, Publisher::Wargaming));
    }

    std::map<std::string, std::vector<double>> times;
    for (const json& request : requests()) {
        times[request["application_id"]].push_back(request["time"].get<double>());
    }
    ASSERT_EQ(times.size(), 2u);
    ASSERT_EQ(times[wg_id_a].size(), 24u + 6u);
    for (auto& [id, at] : times) {
        std::ranges::sort(at);
        for (std::size_t i = 10; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 10], 1.0 - 0.02) << id << " request " << i;
        }
    }
}

// Once the budget is spent no turn is taken any more: the pass ends with it, and logs only what it sent.
TEST_F(TankStatistics, ThePassTakesNoTurnPastItsTime) {
    serve({{{"accounts", answers_for(40)}}});
    const ScopedEnv one_id{"KESTROVA_WG_APPLICATION_IDS", wg_id_a};
    auto records = players(40);

    const auto started = std::chrono::steady_clock::now();
    const auto count =
        fetch_tank_statistics(records, Publisher::Wargaming, sleep_for_retry, std::chrono::milliseconds(500));
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(count);
    // one id, 110 ms apart: five or six turns fit in half a second
    const std::size_t sent = requests().size();
    EXPECT_GE(sent, 4u);
    EXPECT_LE(sent, 6u);
    EXPECT_EQ(count->answered, sent);
    EXPECT_EQ(log().size(), sent) << "one GET line per request sent";
    // the 40 turns of 110 ms that the records would take are not waited for
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

} // namespace
} // namespace kestrova::core
