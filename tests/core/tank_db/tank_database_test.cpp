/*
 * Checks how the tank lists are downloaded, parsed and looked up, against a local StatsServer
 * whose replies each test lays down. KESTROVA_TANKS_DB_BASE leads the loader to that server and
 * LOCALAPPDATA puts its log into a temporary folder, where the tests read it back.
 * load_tank_database returns one publisher's list, while init_tank_databases fills the
 * process-wide lists that lookup_tank searches according to the selector. tank_db_base() follows
 * the variable as it stands at the call, so the variable has to be set first.
 */
#include <gtest/gtest.h>

#include "config/service_settings.h"
#include "stats_server.h"
#include "tank_db/tank_database.h"
#include "tank_db/tank_db_loader.h"
#include "test_env.h"

namespace kestrova::core {
namespace {

using nlohmann::json;
using test::ScopedEnv;
using test::StatsServer;
using test::TempFolder;

const json two_tanks = {{"1", {{"level", 5}, {"short", "T-1"}}}, {"2", {{"level", 10}, {"short", "Ob. 2"}}}};

TEST(TankDatabase, LoadsThePublishersFile) {
    // Declared first and so destroyed last, after the server that works in this folder.
    const TempFolder dir("tank-db-load");
    const ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
    const StatsServer server(dir, json{{"paths",
                                        {{"/db/tanks_wargaming.json", {{{"body", two_tanks}}}},
                                         {"/db//tanks_lesta.json", {{{"body", {{"7", two_tanks["1"]}}}}}}}}});
    {
        const ScopedEnv base("KESTROVA_TANKS_DB_BASE", server.base_url() + "/db");
        const auto wg = load_tank_database(Publisher::Wargaming, tank_db_base());
        ASSERT_TRUE(wg);
        EXPECT_EQ(wg->at(2).short_name, "Ob. 2");
    }
    {
        // the base is used as it stands: a trailing slash doubles up
        const ScopedEnv base("KESTROVA_TANKS_DB_BASE", server.base_url() + "/db/");
        const auto lesta = load_tank_database(Publisher::Lesta, tank_db_base());
        ASSERT_TRUE(lesta);
        EXPECT_EQ(lesta->at(7).level, 5);
    }
    // The whole log is compared, so an extra line or a changed order fails the test too.
    EXPECT_EQ(test::core_log_lines(dir / "appdata"),
              (std::vector<std::string>{"[tank_db] fetch " + server.base_url() + "/db/tanks_wargaming.json",
                                        "[tank_db] ok, loaded 2 entries",
                                        "[tank_db] fetch " + server.base_url() + "/db//tanks_lesta.json",
                                        "[tank_db] ok, loaded 1 entries"}));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["user_agent"], "Kestrova/1.0 tank_db fetch");
}

TEST(TankDatabase, HttpsLoadsThePublishersFile) {
    const TempFolder dir("tank-db-https");
    const ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
    const StatsServer server(dir, json{{"paths", {{"/tanks_lesta.json", {{{"body", two_tanks}}}}}}},
                             {.tls = true});
    // Has to exist before the download starts and stay alive until it ends.
    const test::TrustTestCa trust;
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", server.base_url());

    const auto lesta = load_tank_database(Publisher::Lesta, tank_db_base());

    ASSERT_TRUE(lesta) << test::core_log_lines(dir / "appdata").back();
    EXPECT_EQ(lesta->at(1).short_name, "T-1");
}

// Each case must return no list and log exactly two lines, the fetch and the reason. The id 65536
// is one more than 16 bits can hold, and it makes the whole file fail, not just its entry. A
// repeated "level" is refused too, whereas statistics replies let the later key win. A body cut
// short and one a byte over 64 MiB both end as a read failure.
TEST(TankDatabase, EachFailureHasItsLine) {
    const TempFolder dir("tank-db-failures");
    const StatsServer server(
        dir, json{{"paths",
                   {{"/invalid/tanks_wargaming.json", {{{"body", {{"65536", two_tanks["1"]}}}}}},
                    {"/duplicate/tanks_wargaming.json",
                     {{{"raw", R"({"1": {"level": 1, "level": 2, "short": "a"}})"}}}},
                    {"/cut/tanks_wargaming.json", {{{"body", two_tanks}, {"truncate", 10}}}},
                    {"/huge/tanks_wargaming.json", {{{"size", 64 * 1024 * 1024 + 1}}}},
                    {"/closed/tanks_wargaming.json", {{{"close", true}}}}}}});
    const std::string base = server.base_url();
    // The folder in the address picks the reply; "/absent" has none laid down and gets a 404.
    const struct {
        std::string folder;
        std::string line;
    } cases[] = {
        {"/absent", "[tank_db] http status 404 for " + base + "/absent/tanks_wargaming.json"},
        {"/invalid", "[tank_db] json parse error"},
        {"/duplicate", "[tank_db] json parse error"},
        {"/cut", "[tank_db] failed to read response body"},
        {"/huge", "[tank_db] failed to read response body"},
        {"/closed", "[tank_db] network error for " + base + "/closed/tanks_wargaming.json"},
        {"/refused", "[tank_db] network error for http://127.0.0.1:1/refused/tanks_wargaming.json"},
    };
    for (const auto& c : cases) {
        // A new log folder for each case keeps the lines of earlier cases out of the comparison.
        const TempFolder appdata("tank-db-failure-log");
        const ScopedEnv local("LOCALAPPDATA", appdata.path().string());
        // "/refused" does not go to the test server but to port 1 of this machine, where no
        // listener is expected, so the attempt fails before any HTTP is exchanged.
        const std::string case_base = c.folder == "/refused" ? "http://127.0.0.1:1/refused" : base + c.folder;
        const ScopedEnv env("KESTROVA_TANKS_DB_BASE", case_base);
        EXPECT_FALSE(load_tank_database(Publisher::Wargaming, tank_db_base())) << c.folder;
        EXPECT_EQ(
            test::core_log_lines(appdata.path()),
            (std::vector<std::string>{"[tank_db] fetch " + case_base + "/tanks_wargaming.json", c.line}));
    }
}

// The server waits 7 seconds before it answers, so the loader's own time limit must be shorter for
// this to pass. The log line is the same as for a closed connection and does not mention the time.
TEST(TankDatabase, ResponsePastTheTimeoutIsANetworkError) {
    const TempFolder dir("tank-db-timeout");
    const ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
    const StatsServer server(
        dir, json{{"paths", {{"/tanks_lesta.json", {{{"delay", 7.0}, {"body", two_tanks}}}}}}});
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", server.base_url());

    EXPECT_FALSE(load_tank_database(Publisher::Lesta, tank_db_base()));
    EXPECT_EQ(test::core_log_lines(dir / "appdata").back(),
              "[tank_db] network error for " + server.base_url() + "/tanks_lesta.json");
}

// The databases are process-wide and load once, so this is the only test that initialises them.
TEST(TankDatabase, InitialisesOnceAndLooksUpBySelector) {
    const TempFolder dir("tank-db-init");
    const ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
    // Only the Wargaming list is laid down, so the Lesta download gets a 404 and the built-in list
    // has to step in.
    const StatsServer server(dir, json{{"paths", {{"/tanks_wargaming.json", {{{"body", two_tanks}}}}}}});
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", server.base_url());

    set_tank_db_selector(0);
    EXPECT_FALSE(lookup_tank(1)) << "a lookup never loads";
    EXPECT_TRUE(server.requests().empty());

    init_tank_databases();
    // The second call logs its start and end again but fetches nothing. That holds for Lesta as
    // well: its failed download is not tried again once the built-in list is in place.
    init_tank_databases();

    const std::string b = server.base_url();
    EXPECT_EQ(test::core_log_lines(dir / "appdata"),
              (std::vector<std::string>{
                  "[tank_db] initializing all databases at startup",
                  "[tank_db] fetch " + b + "/tanks_wargaming.json", "[tank_db] ok, loaded 2 entries",
                  "[tank_db] fetch " + b + "/tanks_lesta.json",
                  "[tank_db] http status 404 for " + b + "/tanks_lesta.json",
                  "[tank_db] remote Lesta load failed; using the built-in list (625 entries)",
                  "[tank_db] initialization complete", "[tank_db] initializing all databases at startup",
                  "[tank_db] initialization complete"}));
    EXPECT_EQ(server.requests().size(), 2u) << "the second initialisation downloads nothing";

    const auto t1 = lookup_tank(1);
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->level, 5);
    EXPECT_EQ(t1->short_name, "T-1");
    EXPECT_FALSE(lookup_tank(3));
    set_tank_db_selector(2); // anything but 1 is Wargaming
    EXPECT_TRUE(lookup_tank(2));
    set_tank_db_selector(1); // Lesta, whose load failed: the built-in list serves
    // Tank 1 is in both lists under different names, "T-1" in the downloaded one and "T-34" in the
    // built-in one, so the name shows which list answered.
    EXPECT_EQ(lookup_tank(1)->short_name, "T-34");
    // The selector is shared by the whole process, so it is set back to the value this test began
    // with.
    set_tank_db_selector(0);
}

} // namespace
} // namespace kestrova::core
