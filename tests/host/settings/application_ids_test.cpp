/*
 * Checks how application ids travel from what a player types or stores to the requests the core
 * sends. The first tests take the text rules alone: splitting and checking a list, masking it for
 * display and accepting a single typed id. The fixture then writes config.json, lets the host hand
 * its ids over, runs core exports against a local server and reads the ids from the requests
 * received. It also reads log.txt, where ids may appear only by their last four characters.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <kestrova/core.h>

#include "settings/application_ids.h"
#include "settings/publishers.h"
#include "stats_server.h"
#include "test_data_folder.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrova::test::ScopedEnv;
using nlohmann::json;

// The ids differ in their last four characters, so a masked text still tells which one is meant.
const std::string id_1 = "0123456789abcdef0123456789abc0d1";
const std::string id_2 = "fedcba9876543210fedcba98765430d2";
const std::string id_3 = "ffffffffffffffffffffffffffffe0d3";
const std::string id_env = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeee4";

TEST(ApplicationIds, NormalizesWhatAPlayerTypes) {
    const std::string upper = "0123456789ABCDEF0123456789ABC0D1";
    const struct {
        std::string text;
        // The error is a number: 0 when the text holds no id at all, otherwise the place of the
        // malformed entry, counted from 1. With a good first id and a second one digit short, it
        // is 2. Blanks, line breaks and empty entries are dropped, but a repeated id is kept.
        std::expected<std::string, std::size_t> result;
    } cases[] = {
        {id_1, id_1},
        {" " + id_1 + " ,\t" + id_2 + " ,", id_1 + "," + id_2},
        {id_1 + ",," + id_2, id_1 + "," + id_2},
        {"", std::unexpected(0u)},
        {" , ", std::unexpected(0u)},
        {id_1 + "," + upper, id_1 + "," + id_1}, // the core reads either case
        {id_1 + "\r\n," + id_2 + "\n", id_1 + "," + id_2},
        {id_1 + ";" + id_2, std::unexpected(1u)}, // a CMake list pasted as it is
        {id_1 + "0", std::unexpected(1u)},
        {id_1 + "," + id_2.substr(1), std::unexpected(2u)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::normalized_application_ids(c.text), c.result) << '"' << c.text << '"';
    }
}

TEST(ApplicationIds, MasksAllButTheLastFourCharacters) {
    // The first function takes full ids and cuts them to their endings. The second gets endings
    // that are already cut and only puts the ellipsis before each.
    EXPECT_EQ(kestrova::masked_application_ids(id_1 + "," + id_2), L"***c0d1, ***30d2");
    EXPECT_EQ(kestrova::refused_ids_text(L"c0d1, 30d2"), L"…c0d1, …30d2");
    EXPECT_EQ(kestrova::refused_ids_text(L"c0d1"), L"…c0d1");
}

// What the id screen accepts of a pasted line: one id, any case, blanks around it.
TEST(ApplicationIds, OneTypedIdIsTrimmedAndLowered) {
    const struct {
        std::wstring line;
        // Nothing when the line is not exactly one id: empty, 31 digits, a blank inside, a letter
        // past f, a digit outside ASCII. Two ids joined by a comma are refused as well, although
        // the list rules above accept them.
        std::optional<std::string> id;
    } cases[] = {
        {L"0123456789abcdef0123456789abc0d1", id_1},
        {L"  0123456789ABCDEF0123456789ABC0D1\t", id_1},
        {L"", std::nullopt},
        {L"0123456789abcdef0123456789abc0d", std::nullopt},
        {L"0123456789abcdef 0123456789abc0d1", std::nullopt},
        {L"0123456789abcdef0123456789abc0dg", std::nullopt},
        {L"0123456789abcdef0123456789abc0d\u0661", std::nullopt}, // an Arabic-Indic digit one
        {L"0123456789abcdef0123456789abc0d1,fedcba9876543210fedcba98765430d2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::typed_application_id(c.line), c.id);
    }
}

// A replaced id is the core's from the next export on; a cleared list leaves none.
TEST(ApplicationIds, StoredIdsReachTheCoreAndClearedOnesLeave) {
    // Starts the variable with another id, so the ending 30d2 seen after the store shows that id_2
    // replaced it rather than joined it.
    const ScopedEnv variable("KESTROVA_WG_APPLICATION_IDS", id_env);
    const std::uint8_t wg = kestrova::publisher_entry("wg").byte;
    kestrova::store_application_id(wg, id_2);
    EXPECT_EQ(kestrova::application_ids_in_use(wg), L"***30d2");
    EXPECT_EQ(core_has_application_ids(wg), 1);
    kestrova::clear_application_ids(wg);
    EXPECT_EQ(kestrova::application_ids_in_use(wg), L"");
    EXPECT_EQ(core_has_application_ids(wg), 0);
}

// Start-up's hand-over seen from the other side: the core's exports ask the statistics service with
// the ids from config.json. The host and the core share log.txt in the data folder.
class ConfiguredApplicationIds : public ::testing::Test {
protected:
    // The tests search the whole log, so lines left by an earlier test could satisfy a check or
    // break one.
    void SetUp() override {
        std::error_code ignored;
        fs::remove(data_ / "log.txt", ignored);
    }

    void write_config(const json& config) const { std::ofstream(data_ / "config.json") << config.dump(); }

    // The application ids the service saw for one export of `recording`.
    std::vector<std::string> ids_used(const char* recording, std::uint8_t publisher) {
        // The server keeps the requests of earlier exports too, and both publishers share it.
        // Remembering the count first limits the result to what this export sent.
        const std::size_t before = server_.requests().size();
        const std::u16string in = (fs::path(KESTROVA_TEST_DATA) / "core" / recording).u16string();
        const std::u16string out = (dir_ / "players.json").u16string();
        EXPECT_EQ(core_export_players(in.c_str(), out.c_str(), publisher), 0) << recording;
        std::vector<std::string> ids;
        const auto requests = server_.requests();
        for (std::size_t i = before; i < requests.size(); ++i) {
            // the encyclopedia refresh may ask in between
            if (requests[i]["path"] == "/wotb/account/info/") {
                ids.push_back(requests[i]["application_id"].get<std::string>());
            }
        }
        return ids;
    }

    std::string log() const { return kestrova::test::read_file(data_ / "log.txt"); }

    // Members are built in the order they are declared, and the order matters: the server needs
    // the folder, and the host variables need the server's address. Destruction runs backwards, so
    // the variables are undone while the server still exists.
    const fs::path data_ = kestrova::test::process_data_folder();
    kestrova::test::TempFolder dir_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    // Answers with no accounts, which is enough because the tests look only at the ids in the
    // requests.
    kestrova::test::StatsServer server_{
        dir_, json{{"paths", {{"/wotb/account/info/", {{{"accounts", json::object()}}}}}}}};
    ScopedEnv wg_host_{"KESTROVA_WG_API_HOST_EU", server_.base_url()};
    ScopedEnv lesta_host_{"KESTROVA_LESTA_API_HOST", server_.base_url()};
    ScopedEnv region_{"KESTROVA_WG_REGION", std::nullopt};
    // Keeps this base on the local machine, so that nothing requested from it goes out to the
    // network.
    ScopedEnv no_tank_db_{"KESTROVA_TANKS_DB_BASE", "http://127.0.0.1:1"};
};

TEST_F(ConfiguredApplicationIds, ReachTheServiceAndShowOnlyTheirLastFourCharacters) {
    const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", std::nullopt);
    const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", ""); // empty counts as unset, as in the core
    write_config(
        {{"lang", "en"}, {"wg_application_ids", id_1 + ", " + id_2}, {"lesta_application_ids", id_3}});

    // Has to follow the variables and config.json, since it weighs one against the other, and
    // precede the exports that use the result.
    kestrova::apply_configured_application_ids();

    // 101 players make two batches, which take the list's ids in turn
    EXPECT_EQ(ids_used("roster_101.wotreplay", 0), (std::vector{id_1, id_2}));
    EXPECT_EQ(ids_used("lesta.wotreplay", 1), (std::vector{id_3}));
    const std::string text = log();
    EXPECT_NE(text.find("Wargaming application ids from config.json: ***c0d1, ***30d2"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Lesta application ids from config.json: ***e0d3"), std::string::npos) << text;
    for (const auto& id : {id_1, id_2, id_3}) {
        // The first 28 of an id's 32 digits are all that masking hides, so finding them in the log
        // means that an id was written out.
        EXPECT_EQ(text.find(id.substr(0, 28)), std::string::npos) << "log.txt shows " << id;
    }
}

TEST_F(ConfiguredApplicationIds, EnvironmentWinsAndAMalformedListIsLeftOut) {
    const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", id_env);
    const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", std::nullopt);
    // Two ids with only a blank between them count as one entry of 65 characters, which is why the
    // log names entry 1.
    write_config({{"wg_application_ids", id_1}, {"lesta_application_ids", id_3 + " " + id_3}});

    kestrova::apply_configured_application_ids();

    EXPECT_EQ(ids_used("small.wotreplay", 0), (std::vector{id_env}));
    // With no buffer, Windows returns the size needed including the terminator, so even an empty
    // variable gives 1. A result of 0 means that the variable does not exist.
    EXPECT_EQ(::GetEnvironmentVariableW(L"KESTROVA_LESTA_APPLICATION_IDS", nullptr, 0), 0u)
        << "a list the core would refuse was handed over";
    const std::string text = log();
    EXPECT_NE(text.find("config.json wg_application_ids not used: KESTROVA_WG_APPLICATION_IDS is set"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("config.json lesta_application_ids not used: entry 1 is not 32 hexadecimal digits"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(id_3.substr(0, 28)), std::string::npos) << "log.txt shows the malformed entry";
}

} // namespace
