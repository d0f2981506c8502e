/*
 * Calls the core's exported functions the way a host does, with UTF-16 paths and plain structs,
 * and checks their return codes, the files and log lines they write and the structs they fill. The
 * base fixture gives each test a folder and points LOCALAPPDATA at it; a derived one adds a local
 * statistics server and directs both publishers and the tank lists to it. The settings are
 * environment variables, so their ScopedEnv objects must be in place before a call and outlive it.
 */
#include <gtest/gtest.h>

#include <kestrova/core.h>

#include "entry_points/native_path.h"
#include "stats_server.h"
#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using kestrova::test::read_file;
using kestrova::test::ScopedEnv;
using kestrova::test::StatsServer;
using kestrova::test::TempFolder;

#ifdef _WIN32
// Wine's ntdll exports wine_get_version and the one of Windows does not. The module handle is
// borrowed, so there is nothing to free.
bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

// Returns a string by value: callers keep it in a local, since the pointer from c_str() must stay
// valid during the call.
std::u16string utf16(const fs::path& path) {
    return path.u16string();
}

// A fresh LOCALAPPDATA per test, so that the log holds only this test's lines.
class EntryPoints : public ::testing::Test {
protected:
    // The fixture does not create the Kestrova folder, so a test can take its absence as proof
    // that nothing was logged.
    fs::path log_path() const { return folder_ / "Kestrova" / "log.txt"; }

    // The order of these members matters: the folder path comes from dir_ and the variable from
    // the path. Destruction runs backwards, so the variable's guard goes before the folder does.
    const TempFolder dir_{std::string("entry-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const fs::path folder_ = dir_.path();
    const ScopedEnv local_app_data_{"LOCALAPPDATA", folder_.string()};
};

fs::path fixture(const char* name) {
    return fs::path(KESTROVA_TEST_DATA) / "core" / name;
}

// Null is refused before any work. The output lies in a folder that does not exist, so even
// preparing for the write would leave a trace.
TEST_F(EntryPoints, NullPathsReturnMinusOneAndTouchNothing) {
    const fs::path out = folder_ / "sub" / "players.json";
    const std::u16string recording = utf16(fixture("entry_two_tanks.wotreplay"));
    const std::u16string players = utf16(out);
    EXPECT_EQ(core_export_players(nullptr, players.c_str(), 0), -1);
    EXPECT_EQ(core_export_players(recording.c_str(), nullptr, 1), -1);
    EXPECT_EQ(core_export_players(nullptr, nullptr, 0), -1);
    EXPECT_FALSE(fs::exists(folder_ / "sub"));
    EXPECT_FALSE(fs::exists(folder_ / "Kestrova"));
}

// An empty path is not a null one: it gives 1, an export that failed, instead of -1.
TEST_F(EntryPoints, EmptyRecordingPathFailsWithoutAFile) {
    const std::u16string players = utf16(folder_ / "players.json");
    EXPECT_EQ(core_export_players(u"", players.c_str(), 0), 1);
    EXPECT_FALSE(fs::exists(folder_ / "players.json"));
}

// Both tank databases come from the test statistics server; the two files name tank 513 differently.
class TankDatabases : public EntryPoints {
protected:
    // the request targets the server saw, in order
    std::vector<std::string> requests() const {
        std::vector<std::string> targets;
        for (const auto& request : server_.requests()) {
            targets.push_back(request["target"].get<std::string>());
        }
        return targets;
    }

    // Declared ahead of server_, which uses it; the variables below need the server's address, so
    // they come after both.
    const TempFolder server_dir_{"entry-server"};
    // The lists differ in length, one entry against two, so the log tells which was loaded. The
    // account answer is "ok" without data, which lets an export succeed with no player figures.
    const StatsServer server_{
        server_dir_,
        nlohmann::json{
            {"paths",
             {{"/db/tanks_wargaming.json", {{{"raw", R"({"513": {"level": 7, "short": "IS wg"}})"}}}},
              {"/db/tanks_lesta.json",
               {{{"raw", R"({"513": {"level": 7, "short": "IS lesta"}, "1": {"level": 5, "short": "x"}})"}}}},
              {"/wotb/account/info/", {{{"raw", R"({"status": "ok", "data": {}})"}}}}}}}};
    // The core appends the file name to this base, which gives the targets the server knows, such
    // as /db/tanks_lesta.json.
    const ScopedEnv tanks_{"KESTROVA_TANKS_DB_BASE", server_.base_url() + "/db"};
    const ScopedEnv wg_host_{"KESTROVA_WG_API_HOST_EU", server_.base_url()};
    const ScopedEnv lesta_host_{"KESTROVA_LESTA_API_HOST", server_.base_url()};
    const ScopedEnv region_{"KESTROVA_WG_REGION", "eu"};
    // The letters a and b are hexadecimal digits, so 32 of either pass the check of an id's form.
    const ScopedEnv wg_ids_{"KESTROVA_WG_APPLICATION_IDS", std::string(32, 'a')};
    const ScopedEnv lesta_ids_{"KESTROVA_LESTA_APPLICATION_IDS", std::string(32, 'b')};
};

TEST_F(TankDatabases, SecondInitOnlyLogsItsTwoLines) {
    core_init_tank_databases();
    core_init_tank_databases();
    const std::string base = server_.base_url() + "/db";
    EXPECT_EQ(read_file(log_path()), "[tank_db] initializing all databases at startup\n"
                                     "[tank_db] fetch " +
                                         base +
                                         "/tanks_wargaming.json\n"
                                         "[tank_db] ok, loaded 1 entries\n"
                                         "[tank_db] fetch " +
                                         base +
                                         "/tanks_lesta.json\n"
                                         "[tank_db] ok, loaded 2 entries\n"
                                         "[tank_db] initialization complete\n"
                                         "[tank_db] initializing all databases at startup\n"
                                         "[tank_db] initialization complete\n");
    // The server's own record confirms the log: two calls, but each list was requested once.
    EXPECT_EQ(requests(), (std::vector<std::string>{"/db/tanks_wargaming.json", "/db/tanks_lesta.json"}));
}

// Lesta's list is used when the low byte is 1. 257 is 0x101 and -255 is 0xFFFFFF01, so both select
// it; 2 and 0 do not.
TEST_F(TankDatabases, OnlyTheLowByteOfTheRealmSelectsLesta) {
    core_init_tank_databases();
    const std::u16string recording = utf16(fixture("entry_two_tanks.wotreplay"));
    struct Case {
        int32_t realm;
        uint8_t publisher;
        const char* tank;
        bool with_cause = false;
    };
    // core_export_players: the publisher byte picks the statistics service only; the tank names follow
    // the realm. The host's export, which carries its cause, names them from its publisher's own list,
    // whatever realm an old caller left.
    const Case cases[] = {{257, 0, "IS lesta"},     {2, 1, "IS wg"},         {1, 0, "IS lesta"},
                          {-255, 1, "IS lesta"},    {0, 1, "IS wg"},         {1, 0, "IS wg", true},
                          {0, 1, "IS lesta", true}, {1, 1, "IS lesta", true}};
    for (const Case& c : cases) {
        // Realm 1 with a cause occurs twice and gives the same name, players_1_1.json. Each pass
        // reads its file before the next one writes.
        const fs::path out =
            folder_ / ("players_" + std::to_string(c.realm) + "_" + std::to_string(c.with_cause) + ".json");
        const std::u16string players = utf16(out);
        // The realm stays set between calls, so each pass sets its own, also where the export is
        // expected to ignore it.
        core_set_tank_db_realm(c.realm);
        core_export_cause cause{};
        ASSERT_EQ(c.with_cause ? core_export_players_with_cause(recording.c_str(), players.c_str(),
                                                                c.publisher, &cause)
                               : core_export_players(recording.c_str(), players.c_str(), c.publisher),
                  0)
            << c.realm;
        const std::string text = read_file(out);
        // The key and both quotes are part of the search, so the name must match whole; the space
        // after the colon ties this to the file's formatting.
        EXPECT_NE(text.find(std::string("\"tank_short\": \"") + c.tank + "\""), std::string::npos)
            << c.realm << "\n"
            << text;
    }
}

// The host lists publishers and regions through these; a position outside the lists fills nothing.
TEST(PublisherList, NamesEachPublisherAndRegionByPosition) {
    ASSERT_EQ(core_publisher_count(), 2);
    core_publisher_info info{};
    // Position 1 is read before 0 into the same struct, so a field the second call failed to fill
    // would still show Lesta's value, such as a region count of 1 instead of 3.
    ASSERT_EQ(core_publisher_at(1, &info), 0);
    EXPECT_EQ(info.publisher, 1);
    EXPECT_STREQ(info.tag, "lesta");
    // Empty rather than null, as EXPECT_STREQ tells the two apart. With a single region there is
    // nothing to choose, hence no variable.
    EXPECT_STREQ(info.region_variable, "");
    EXPECT_EQ(info.region_count, 1);
    ASSERT_EQ(core_publisher_at(0, &info), 0);
    EXPECT_STREQ(info.tag, "wg");
    EXPECT_STREQ(info.name, "Wargaming");
    EXPECT_STREQ(info.ids_variable, "KESTROVA_WG_APPLICATION_IDS");
    EXPECT_STREQ(info.ids_config_key, "wg_application_ids");
    EXPECT_STREQ(info.region_variable, "KESTROVA_WG_REGION");
    EXPECT_STREQ(info.region_config_key, "wg_region");
    EXPECT_EQ(info.region_count, 3);
    core_region_info region{};
    ASSERT_EQ(core_region_at(0, 2, &region), 0);
    EXPECT_STREQ(region.code, "asia");
    EXPECT_STREQ(region.label, "ASIA");

    // The positions just outside the valid range of 0 and 1.
    for (const int32_t index : {-1, 2}) {
        EXPECT_EQ(core_publisher_at(index, &info), -1) << index;
    }
    EXPECT_EQ(core_publisher_at(0, nullptr), -1);
    // One past the last region: position 2 was the third of three.
    EXPECT_EQ(core_region_at(0, 3, &region), -1);
    EXPECT_EQ(core_region_at(2, 0, &region), -1);
    EXPECT_EQ(core_region_at(1, 0, nullptr), -1);
}

TEST_F(EntryPoints, UnpairedSurrogatesInPathsReachTheFileSystemUnchanged) {
    // U+D800 alone in both names; the recording holds no roster, so no service is asked
    const std::u16string recording_name = std::u16string(u"rec_") + char16_t{0xD800} + u".wotreplay";
    // U+DBFF is the last high surrogate; the x after it is no low surrogate, so it stays unpaired
    // in the middle of the name.
    const std::u16string players_name = std::u16string(u"players_") + char16_t{0xDBFF} + u"x.json";
    const fs::path recording = folder_ / kestrova::core::native_path_from_utf16(recording_name);
    const fs::path players = folder_ / kestrova::core::native_path_from_utf16(players_name);
#ifdef _WIN32
    const std::wstring wide = recording.native();
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only Wine may skip; on Windows itself a file that cannot be created fails the test below.
    if (file == INVALID_HANDLE_VALUE && running_under_wine()) {
        // Wine keeps Unix file names in UTF-8 and refuses names that have no UTF-8 form
        GTEST_SKIP() << "Wine cannot create a file whose name holds an unpaired surrogate (error "
                     << GetLastError() << ")";
    }
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    const std::string bytes = read_file(fixture("empty_roster.wotreplay"));
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The file was opened without sharing, so it must be closed before the export can open it.
    CloseHandle(file);
#else
    // U+D800 is written as a three-byte sequence, as if it were an ordinary character: its bits
    // 1101 100000 000000 give ed, a0 and 80.
    EXPECT_EQ(recording.filename().native(), "rec_\xed\xa0\x80.wotreplay");
    fs::copy_file(fixture("empty_roster.wotreplay"), recording);
#endif
    // built from code units, since the standard conversions refuse an unpaired surrogate
    const std::u16string recording_arg = utf16(folder_) + u"/" + recording_name;
    // The forward slash serves on both platforms, since Windows accepts it as a separator too.
    const std::u16string players_arg = utf16(folder_) + u"/" + players_name;
    ASSERT_EQ(core_export_players(recording_arg.c_str(), players_arg.c_str(), 0), 0);
    // An empty roster still produces a file, and finding it under this name shows that the output
    // path kept its surrogate.
    EXPECT_EQ(read_file(players), "[]\n");
}

// The refused, missing and other causes of a failure reach the host; success reports none.
TEST_F(EntryPoints, TheExportTellsItsCause) {
    const TempFolder server_dir("entry-cause");
    // One server plays both outcomes: the path prefix in the host variable, /refused or /ok,
    // decides which answer a request gets.
    const StatsServer server(
        server_dir,
        nlohmann::json{
            {"paths",
             {{"/refused/wotb/account/info/",
               {{{"raw",
                  R"({"status": "error", "error": {"code": 407, "message": "INVALID_APPLICATION_ID"}})"}}}},
              {"/ok/wotb/account/info/", {{{"raw", R"({"status": "ok", "data": {}})"}}}}}}});
    // An empty base is a value of its own, so the compiled-in address is not used.
    const ScopedEnv tanks("KESTROVA_TANKS_DB_BASE", "");
    const ScopedEnv region("KESTROVA_WG_REGION", "eu");
    const std::u16string recording = utf16(fixture("entry_two_tanks.wotreplay"));
    const std::u16string players = utf16(folder_ / "players.json");
    // Two ids of 32 digits with distinct endings, 31 + 1 and 28 + 4. The cause is expected to give
    // only the last four digits of each, aaa1 and 2b3c.
    const std::string ids = std::string(31, 'a') + "1," + std::string(28, 'b') + "2b3c";
    const struct {
        std::string host;
        std::optional<std::string> ids;
        int32_t result;
        int32_t kind;
        std::u16string refused;
    } cases[] = {
        {"/refused", ids, 1, CORE_EXPORT_ID_REFUSED, u"aaa1, 2b3c"},
        {"/ok", std::nullopt, 1, CORE_EXPORT_NO_ID, u""},
        {"/ok", ids, 0, CORE_EXPORT_OK, u""},
    };
    for (const auto& c : cases) {
        const ScopedEnv host("KESTROVA_WG_API_HOST_EU", server.base_url() + c.host);
        // Without a value the compiled-in list applies, so the case that expects no id needs a
        // build made without ids.
        const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", c.ids);
        // Filled with values no case expects, so the call has to overwrite the kind and empty the
        // refused list even when it succeeds.
        core_export_cause cause{99, {u'x'}};
        EXPECT_EQ(core_export_players_with_cause(recording.c_str(), players.c_str(), 0, &cause), c.result);
        EXPECT_EQ(cause.kind, c.kind) << c.host;
        EXPECT_EQ(std::u16string(cause.refused_ids), c.refused) << c.host;
        // This tells whether ids are set, not whether the service accepts them: it is 1 for the
        // refused ids too.
        EXPECT_EQ(core_has_application_ids(0), c.ids ? 1 : 0);
    }
    core_export_cause untouched{99, {}};
    EXPECT_EQ(core_export_players_with_cause(nullptr, players.c_str(), 0, &untouched), -1);
    EXPECT_EQ(untouched.kind, 99) << "a null path touches nothing";
    // the missing recording is a failure of its own kind, not a service's
    core_export_cause cause{};
    EXPECT_EQ(core_export_players_with_cause(u"", players.c_str(), 0, &cause), 1);
    EXPECT_EQ(cause.kind, CORE_EXPORT_FAILED);
}

// One request checks an id: accepted, refused, or not checked when nothing answers.
TEST_F(EntryPoints, AnApplicationIdIsCheckedWithOneRequest) {
    const TempFolder server_dir("entry-check");
    // The answers are used in order, the first two once each, so the three checks below must stay
    // in this order to get 1, 2 and 0.
    const StatsServer server(
        server_dir,
        nlohmann::json{
            {"paths",
             {{"/wotb/account/info/",
               {{{"times", 1},
                 {"raw", R"({"status": "error", "error": {"message": "INVALID_APPLICATION_ID"}})"}},
                {{"times", 1},
                 {"raw", R"({"status": "error", "error": {"message": "REQUEST_LIMIT_EXCEEDED"}})"}},
                {{"raw", R"({"status": "ok", "meta": {"count": 1}, "data": {"1": null}})"}}}}}}});
    const ScopedEnv lesta_host("KESTROVA_LESTA_API_HOST", server.base_url());
    // Mixed case on purpose: the id must be sent in lower case, as the first request seen shows.
    const std::u16string id = u"0123456789ABCDEF0123456789abcdef";
    EXPECT_EQ(core_check_application_id(id.c_str(), 1), 1);
    EXPECT_EQ(core_check_application_id(id.c_str(), 1), 2) << "a limit says nothing about the id";
    EXPECT_EQ(core_check_application_id(id.c_str(), 1), 0);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]["application_id"], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(seen[0]["account_ids"], nlohmann::json({"1"}));
    // These 16 digits are the second half of the id as given and either half of the id as sent, so
    // the search finds both forms.
    EXPECT_EQ(read_file(log_path()).find("0123456789abcdef"), std::string::npos) << "the id reached the log";
    {
        // The block ends this override before the malformed ids are tried, so that one sent after
        // all would reach the server and raise its count.
        const ScopedEnv down("KESTROVA_LESTA_API_HOST", "http://127.0.0.1:1");
        EXPECT_EQ(core_check_application_id(id.c_str(), 1), 2);
    }
    // Empty, one digit short, a letter past f, a character outside ASCII and a leading space,
    // which is not trimmed here as it is in a list. The low byte of U+0130 is 0x30, the digit 0,
    // so cutting code units down to bytes before the check would let that id through.
    for (const char16_t* malformed :
         {u"", u"0123456789abcdef0123456789abcde", u"0123456789abcdef0123456789abcdeg",
          u"0123456789abcdef0123456789abcd\u0130f", u" 123456789abcdef0123456789abcdef"}) {
        EXPECT_EQ(core_check_application_id(malformed, 1), -1);
    }
    EXPECT_EQ(core_check_application_id(nullptr, 0), -1);
    EXPECT_EQ(server.requests().size(), 3u) << "a malformed id is never sent";
}

} // namespace
