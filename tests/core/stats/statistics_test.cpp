#include <gtest/gtest.h>
#include <memory>

#include "stats/statistics.h"
#include "stats_server.h"
#include "test_env.h"

namespace kestrova::core {
namespace {

using nlohmann::json;
using test::ScopedEnv;
using test::StatsServer;
using test::TempFolder;

// The ids end differently because messages and log lines show no more than the last four
// characters, here aaa1 and bbb2.
const std::string wg_id_a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1";
const std::string wg_id_b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2";
const std::string lesta_id = "cccccccccccccccccccccccccccccc03";
const std::string path = "/wotb/account/info/";

// Mirrors the nesting of the service's answer: statistics, then all, then the three counters from
// which win rate and average damage are worked out.
json account(int battles, int wins, long long damage) {
    return {{"statistics", {{"all", {{"battles", battles}, {"wins", wins}, {"damage_dealt", damage}}}}}};
}

// "ok" or the error message, so that a failure shows what came back
std::string outcome(const std::expected<void, Failure>& result) {
    return result ? "ok" : result.error().message;
}

// Ids run on from first, so the record for an id sits at index id - first.
std::vector<PlayerRecord> records_for(std::uint32_t first, std::uint32_t count) {
    std::vector<PlayerRecord> records(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        records[i].account_id = first + i;
    }
    return records;
}

// One server per test; every host setting points at it, each region under its own path prefix.
class Statistics : public ::testing::Test {
protected:
    void serve(const json& paths, StatsServer::Options options = {}) {
        server_ = std::make_unique<StatsServer>(dir_, json{{"paths", paths}}, options);
        // Europe and Lesta both use the bare base address, so a request's path does not tell them
        // apart; the application id and the log tag do.
        const std::string base = server_->base_url();
        for (const auto& [name, value] :
             {std::pair{"KESTROVA_WG_API_HOST_EU", base}, std::pair{"KESTROVA_WG_API_HOST_NA", base + "/na"},
              std::pair{"KESTROVA_WG_API_HOST_ASIA", base + "/asia"},
              std::pair{"KESTROVA_LESTA_API_HOST", base}}) {
            // The overrides are kept in the fixture because each lasts only as long as its object.
            env_.push_back(std::make_unique<ScopedEnv>(name, value));
        }
    }
    std::string base() const { return server_->base_url(); }
    std::vector<json> requests() const { return server_->requests(); }
    std::vector<std::string> log() const { return test::core_log_lines(dir_ / "appdata"); }

    // Records the pauses instead of sleeping, so that a run of retries costs no time.
    RetryPause recorder() {
        return [this](std::chrono::milliseconds pause) {
            pauses_.push_back(pause);
        };
    }

    // The order of these members matters: local_ builds its path from dir_, and destruction runs
    // backwards, so the server goes before the overrides and the folder.
    TempFolder dir_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    ScopedEnv local_{"LOCALAPPDATA", (dir_ / "appdata").string()};
    // Unset here, so that a region set on the machine running the tests cannot change the host.
    ScopedEnv region_{"KESTROVA_WG_REGION", std::nullopt};
    ScopedEnv wg_ids_{"KESTROVA_WG_APPLICATION_IDS", wg_id_a + "," + wg_id_b};
    ScopedEnv lesta_ids_{"KESTROVA_LESTA_APPLICATION_IDS", lesta_id};
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<StatsServer> server_;
    std::vector<std::chrono::milliseconds> pauses_;
};

// 400 ms times the number of the attempt that failed
std::vector<std::chrono::milliseconds> growing_pauses(int count) {
    // Two failed attempts give 400 and 800 ms.
    std::vector<std::chrono::milliseconds> out;
    for (int n = 1; n <= count; ++n) {
        out.push_back(std::chrono::milliseconds(400 * n));
    }
    return out;
}

TEST_F(Statistics, BatchesOfHundredRotateThroughTheConfiguredIds) {
    // One step answers all three requests: the last step of a list keeps being used. Account 201
    // is null, 150 has no battles, and the others are not mentioned.
    serve(
        {{path, {{{"accounts", {{"1", account(4, 2, 700)}, {"201", nullptr}, {"150", account(0, 0, 0)}}}}}}});
    auto records = records_for(1, 201);
    // An old value, which the null answer for account 201 has to clear.
    records[200].battles = 5;

    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming)), "ok");

    const auto seen = requests();
    // 201 records make batches of 100, 100 and 1, and the two ids take turns: a, b, a.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]["application_id"], wg_id_a);
    EXPECT_EQ(seen[1]["application_id"], wg_id_b);
    EXPECT_EQ(seen[2]["application_id"], wg_id_a) << "the rotation follows the list's length";
    EXPECT_EQ(seen[0]["account_ids"].size(), 100u);
    EXPECT_EQ(seen[1]["account_ids"].front(), "101");
    EXPECT_EQ(seen[2]["account_ids"], json({"201"}));
    EXPECT_EQ(seen[0]["user_agent"], "Kestrova by Dravik/1.0");

    std::string ids_1_100;
    for (int i = 1; i <= 100; ++i) {
        ids_1_100 += i > 1 ? "," : "";
        ids_1_100 += std::to_string(i);
    }
    const auto lines = log();
    ASSERT_EQ(lines.size(), 3u);
    // Each batch logs a single line, with its account ids in full and the application id masked.
    EXPECT_EQ(lines[0], "[wg] GET " + base() + path + "?application_id=***&account_id=" + ids_1_100);
    EXPECT_EQ(lines[2], "[wg] GET " + base() + path + "?application_id=***&account_id=201");

    // 2 wins in 4 battles are 50 percent, and 700 damage over 4 battles is 175.
    EXPECT_EQ(records[0].win_rate, 50.0f);
    EXPECT_EQ(records[0].avg_damage, 175.0f);
    // With zero battles the count is stored, but there is nothing to divide by, so the win rate
    // stays absent.
    EXPECT_EQ(records[149].battles, 0u);
    EXPECT_EQ(records[149].win_rate, std::nullopt);
    EXPECT_EQ(records[200].battles, std::nullopt);
    EXPECT_EQ(records[1].battles, std::nullopt);
}

TEST_F(Statistics, RegionChoosesTheHostByExactValue) {
    serve({{path, {{{"accounts", json::object()}}}},
           {"/na" + path, {{{"accounts", json::object()}}}},
           {"/asia" + path, {{{"accounts", json::object()}}}}});
    // Only the exact lower-case names pick another host. "NA" and "asia " with its trailing space
    // fall back to the default one, just like an unset variable.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, path}, {"na", "/na" + path}, {"NA", path}, {"asia", "/asia" + path}, {"asia ", path}};
    for (const auto& [value, expected_path] : cases) {
        const ScopedEnv region("KESTROVA_WG_REGION", value);
        auto records = records_for(5, 1);
        ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming)), "ok");
        EXPECT_EQ(requests().back()["path"], expected_path) << (value ? *value : "unset");
    }
    // Index 1 is the second case, "na"; each fetch so far has logged one line.
    EXPECT_EQ(log()[1], "[wg] GET " + base() + "/na" + path + "?application_id=***&account_id=5");
}

TEST_F(Statistics, LestaUsesItsOwnHostIdsAndNicknames) {
    serve({{path,
            {{{"accounts",
               {{"1", {{"nickname", "Bob"}, {"statistics", account(4, 1, 8)["statistics"]}}},
                {"2", nullptr}}}}}}});
    auto records = records_for(1, 2);

    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Lesta)), "ok");

    EXPECT_EQ(requests().at(0)["application_id"], lesta_id);
    EXPECT_EQ(log(), std::vector<std::string>{"[lesta] GET " + base() + path +
                                              "?application_id=***&account_id=1,2"});
    EXPECT_EQ(records[0].nickname, "Bob");
    EXPECT_EQ(records[0].win_rate, 25.0f);
    EXPECT_EQ(records[1].nickname, "Press Acc/Error");
    EXPECT_EQ(records[1].battles, std::nullopt);
}

// The services are only ever reached over HTTPS: the path of every player, through the platform's TLS.
TEST_F(Statistics, HttpsServiceFillsTheRecords) {
    serve({{path, {{{"accounts", {{"7", account(4, 2, 700)}}}}}}}, {.tls = true});
    // A named object, because a temporary would already be gone when the fetch runs.
    const test::TrustTestCa trust;
    auto records = records_for(7, 1);

    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming)), "ok");

    EXPECT_EQ(requests().at(0)["application_id"], wg_id_a);
    EXPECT_EQ(records[0].win_rate, 50.0f);
    EXPECT_EQ(records[0].avg_damage, 175.0f);
}

// An answer of the service that names its error, as both publishers write it.
json error_step(std::string_view name, int times = 1) {
    // times is the number of requests this step answers before the next step takes over.
    return {{"times", times},
            {"accounts", json::object()},
            {"status_field", "error"},
            {"extra", {{"error", {{"field", "application_id"}, {"code", 407}, {"message", name}}}}}};
}

TEST_F(Statistics, AnErrorOtherThanTheThreeEndsTheFetchWithoutRetrying) {
    serve({{path, {error_step("INVALID_FIELDS")}}});
    const std::pair<Publisher, std::string> cases[] = {
        {Publisher::Wargaming, "wg api error: ? - INVALID_FIELDS"},
        {Publisher::Lesta, "lesta api status not ok"},
    };
    for (const auto& [publisher, message] : cases) {
        // 150 records would need two batches, so a single request per publisher shows that the
        // fetch ended at the first error.
        auto records = records_for(1, 150);
        const auto fetched = fetch_statistics(records, publisher);
        EXPECT_EQ(outcome(fetched), message);
        EXPECT_EQ(fetched.error().cause, FailureCause::other);
    }
    EXPECT_EQ(requests().size(), 2u) << "one request per publisher: no retry and no second batch";
    // Just the two GET lines: this kind of error goes back to the caller and is not logged.
    EXPECT_EQ(log().size(), 2u);
}

// A refused id is skipped for the rest of the export; the fetch fails only once every id is refused.
TEST_F(Statistics, ARefusedIdGivesWayToTheNextOneOfTheRotation) {
    // Only the first request is refused; the second step answers all the later ones.
    serve({{path, {error_step("INVALID_APPLICATION_ID"), {{"accounts", {{"1", account(4, 2, 700)}}}}}}});
    auto records = records_for(1, 201);

    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming, nullptr, recorder())), "ok");

    const auto seen = requests();
    // Three batches plus one repeat: the first batch goes out with a and again with b. The second
    // batch has b's turn anyway; the third would be a's, but a is out by now, so b serves it too.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]["application_id"], wg_id_a);
    EXPECT_EQ(seen[1]["application_id"], wg_id_b) << "the same batch, with the next id";
    EXPECT_EQ(seen[2]["application_id"], wg_id_b);
    EXPECT_EQ(seen[3]["application_id"], wg_id_b) << "the third batch skips the refused id";
    EXPECT_TRUE(pauses_.empty()) << "a refusal is not a failed attempt";
    EXPECT_EQ(log().at(1), "[wg] application id ***aaa1 refused (INVALID_APPLICATION_ID)");
    EXPECT_EQ(records[0].win_rate, 50.0f);
}

TEST_F(Statistics, EveryIdRefusedFailsAtOnceWithTheirTails) {
    // 1000 is far more than the requests sent here, so every id meets a refusal.
    serve({{path, {error_step("INVALID_APPLICATION_ID", 1000)}}});
    const struct {
        Publisher publisher;
        std::string message;
        std::string tails;
    } cases[] = {
        {Publisher::Wargaming, "wg api refused the application id aaa1, bbb2", "aaa1, bbb2"},
        {Publisher::Lesta, "lesta api refused the application id ee03", "ee03"},
    };
    // Replaces the fixture's Lesta id until the test ends; the tail expected above, ee03, comes
    // from this value.
    const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", "ccccccccccccccccccccccccccccee03");
    for (const auto& c : cases) {
        auto records = records_for(1, 150);
        const auto fetched = fetch_statistics(records, c.publisher, nullptr, recorder());
        EXPECT_EQ(outcome(fetched), c.message);
        // Stops the test if the fetch succeeded, since a result without an error has none to read
        // below.
        ASSERT_FALSE(fetched);
        EXPECT_EQ(fetched.error().cause, FailureCause::application_id_refused);
        EXPECT_EQ(fetched.error().refused_ids, c.tails);
    }
    // Two ids for one publisher and one for the other make three requests.
    EXPECT_EQ(requests().size(), 3u) << "each id once, and no second batch";
    EXPECT_TRUE(pauses_.empty());
}

// A request limit and an unavailable source pass: they are failed attempts, retried with the pauses.
TEST_F(Statistics, RequestLimitAndUnavailableSourceAreRetried) {
    const std::string names[] = {"REQUEST_LIMIT_EXCEEDED", "SOURCE_NOT_AVAILABLE"};
    const Publisher publishers[] = {Publisher::Wargaming, Publisher::Lesta};
    // one server for every case: two errors, then the answer, for each name and publisher in turn
    json steps = json::array();
    for (const auto& name : names) {
        for (int publisher = 0; publisher < 2; ++publisher) {
            steps.push_back(error_step(name, 2));
            steps.push_back({{"accounts", {{"9", account(1, 1, 10)}}}});
        }
    }
    steps.push_back(error_step("SOURCE_NOT_AVAILABLE", 1000));
    serve({{path, steps}});
    std::size_t sent = 0;
    for (const auto& name : names) {
        for (const Publisher publisher : publishers) {
            pauses_.clear();
            auto records = records_for(9, 1);
            ASSERT_EQ(outcome(fetch_statistics(records, publisher, nullptr, recorder())), "ok") << name;
            sent += 3;
            EXPECT_EQ(requests().size(), sent) << name;
            EXPECT_EQ(pauses_, growing_pauses(2)) << name;
            EXPECT_EQ(records[0].battles, 1u) << name;
            const std::string tag = publisher == Publisher::Lesta ? "[lesta] " : "[wg] ";
            EXPECT_EQ(log().back(), tag + name + " for " + base() + path +
                                        "?application_id=***&account_id=9 (attempt 2/10)");
        }
    }
    auto records = records_for(9, 1);
    const auto fetched = fetch_statistics(records, Publisher::Lesta, nullptr, recorder());
    EXPECT_EQ(outcome(fetched), "lesta api retries exhausted: the service answered SOURCE_NOT_AVAILABLE");
    EXPECT_EQ(fetched.error().cause, FailureCause::service_unavailable);
}

TEST_F(Statistics, FailedAttemptsAreRetriedAfterGrowingPauses) {
    serve({{path,
            // first, so that it meets a fresh connection: on a reused one a client may resend at once
            {{{"close", true}},
             {{"raw", "{broken"}},
             {{"status", 500}},
             {{"size", 64 * 1024 * 1024 + 1}},
             {{"accounts", {{"9", account(1, 1, 10)}}}}}}});
    auto records = records_for(9, 1);

    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming, nullptr, recorder())), "ok");

    const std::string url = base() + path + "?application_id=***&account_id=9";
    // an unparseable or oversized body fails the attempt without a line of its own
    const auto lines = log();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[wg] GET " + url);
    // the network error names what went wrong (the HTTP stack's own words)
    const std::string network_error = "[wg] network error for " + url + " (attempt 1/10): ";
    EXPECT_EQ(lines[1].substr(0, network_error.size()), network_error);
    EXPECT_GT(lines[1].size(), network_error.size());
    EXPECT_EQ(lines[2], "[wg] http=500 for " + url + " (attempt 3/10)");
    const auto seen = requests();
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(pauses_, growing_pauses(4));
    EXPECT_EQ(records[0].battles, 1u);
}

// The product's own pause really waits: one failed attempt, then the answer, at least 400 ms later.
TEST_F(Statistics, TheDefaultPauseSleepsBeforeTheRetry) {
    serve({{path, {{{"status", 500}}, {{"accounts", {{"9", account(1, 1, 10)}}}}}}});
    auto records = records_for(9, 1);

    // No recorder is passed, so the built-in pause runs.
    ASSERT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming)), "ok");

    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2u);
    // The server's times are in seconds, and the check allows 20 ms less than the nominal pause.
    EXPECT_GE(seen[1]["time"].get<double>() - seen[0]["time"].get<double>(), 0.4 - 0.02);
    EXPECT_EQ(records[0].battles, 1u);
}

TEST_F(Statistics, TenFailuresExhaustTheRetries) {
    serve({{path, {{{"status", 503}}}}});
    auto records = records_for(3, 1);

    EXPECT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming, nullptr, recorder())),
              "wg api retries exhausted: HTTP status 503");

    const std::string url = base() + path + "?application_id=***&account_id=3";
    std::vector<std::string> expected{"[wg] GET " + url};
    for (int n = 1; n <= 10; ++n) {
        expected.push_back("[wg] http=503 for " + url + " (attempt " + std::to_string(n) + "/10)");
    }
    EXPECT_EQ(log(), expected);
    const auto seen = requests();
    EXPECT_EQ(seen.size(), 10u);
    // no pause after the last attempt
    EXPECT_EQ(pauses_, growing_pauses(9));
}

TEST_F(Statistics, NothingIsSentWithoutRecordsOrUsableIds) {
    // The server could answer, so an empty request list at the end proves that nothing was sent.
    serve({{path, {{{"accounts", json::object()}}}}});
    std::vector<PlayerRecord> none;
    // An empty list of records counts as success, not as an error.
    EXPECT_EQ(outcome(fetch_statistics(none, Publisher::Wargaming)), "ok");
    EXPECT_EQ(outcome(fetch_statistics(none, Publisher::Lesta)), "ok");

    // Z is not a hexadecimal digit, so the only item is refused.
    const ScopedEnv bad_wg("KESTROVA_WG_APPLICATION_IDS", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1Z");
    // Item 1 is good and the blank item 2 is passed over, yet it still counts, so the message
    // names item 3. One bad item is enough to refuse the whole setting.
    const ScopedEnv bad_lesta("KESTROVA_LESTA_APPLICATION_IDS", lesta_id + ", ," + lesta_id + "-");
    auto records = records_for(1, 3);
    const std::string wg_cause =
        "KESTROVA_WG_APPLICATION_IDS: item 1 is not an application id (32 hexadecimal digits)";
    const std::string lesta_cause =
        "KESTROVA_LESTA_APPLICATION_IDS: item 3 is not an application id (32 hexadecimal digits)";
    EXPECT_EQ(outcome(fetch_statistics(records, Publisher::Wargaming)),
              "wg api client builder failed: " + wg_cause);
    EXPECT_EQ(outcome(fetch_statistics(records, Publisher::Lesta)),
              "lesta api client builder failed: " + lesta_cause);

    EXPECT_TRUE(requests().empty());
    // the log says which setting to mend, and never shows an id
    EXPECT_EQ(log(), (std::vector<std::string>{"[wg] " + wg_cause, "[lesta] " + lesta_cause}));
    // Comes after the log comparison, so that whatever this extra fetch logs cannot disturb it.
    EXPECT_EQ(fetch_statistics(records, Publisher::Wargaming).error().cause,
              FailureCause::application_id_missing);
}

} // namespace
} // namespace kestrova::core
