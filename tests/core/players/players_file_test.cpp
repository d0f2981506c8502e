#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "players/players_file.h"
#include "players/players_file_reader.h"
#include "text/json_text.h"

namespace kestrova::core {
namespace {

TEST(PlayersFile, EmptyRosterIsTwoBracketsAndALineFeed) {
    EXPECT_EQ(format_players_file({}), "[]\n");
}

TEST(PlayersFile, WritesEveryMemberInOrderWithTheHouseLayout) {
    PlayerRecord full;
    full.account_id = 4000123;
    full.nickname = "Ab\"c";
    full.team_number = 1;
    full.battles = 4;
    full.win_rate = 50.0f;
    full.avg_damage = 175.0f;
    full.is_author = true;
    full.clan_tag = "КЛАН";
    full.tank_id = 513;
    full.tank_level = 7;
    full.tank_short = "IS";
    full.gunmarks = 3;
    full.platoon_id = 77;
    full.platoon_mate_ids = std::vector<std::uint32_t>{5, 9};
    full.boosters = std::vector<std::string>{"b1", "b2"};
    // A record with nothing but its id shows how absent values are treated: most members are left
    // out, but avg_damage and tank_id are still written, as null.
    PlayerRecord bare;
    bare.account_id = 7;

    const PlayerRecord records[] = {full, bare};
    // The full record leaves its tank_battles, tank_win_rate and tank_avg_damage unset, and so the
    // text has no lines for them.
    EXPECT_EQ(format_players_file(records), R"([
  {
    "account_id": 4000123,
    "nickname": "Ab\"c",
    "team_number": 1,
    "battles": 4,
    "win_rate": 50.0,
    "avg_damage": 175.0,
    "is_author": true,
    "clan_tag": "КЛАН",
    "tank_id": 513,
    "tank_level": 7,
    "tank_short": "IS",
    "gunmarks": 3,
    "platoon_id": 77,
    "platoon_mate_ids": [
      5,
      9
    ],
    "boosters": [
      "b1",
      "b2"
    ]
  },
  {
    "account_id": 7,
    "avg_damage": null,
    "tank_id": null
  }
]
)");
}

TEST(PlayersFile, FloatsAreShortestRoundTripWithAFractionOrExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // A whole number gets ".0" so that it still reads as a float, but 1e+10 has an exponent and
    // needs none. JSON has no NaN or infinity, so those become null.
    const Case cases[] = {
        {50.0f, "50.0"},
        {1234.5f, "1234.5"},
        {0.1f, "0.1"},
        {0.0f, "0.0"},
        {66.66667f, "66.66667"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_float(out, c.value);
        EXPECT_EQ(out, c.text) << "value " << c.value;
        // Only finite values can make the round trip; "null" would parse as 0.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtof(out.c_str(), nullptr), c.value) << out;
        }
    }
}

TEST(PlayersFile, EscapesOnlyQuotesBackslashesAndControls) {
    struct Case {
        // Held as std::string because one case begins with a zero byte, where a plain C string
        // would already end.
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x0b\x1b", R"("\u000b\u001b")"},
        {"/\x7f", "\"/\x7f\""},
        {"Ёж ✓ 🙂", "\"Ёж ✓ 🙂\""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

TEST(PlayersFile, WriteTruncatesAnOlderLongerFile) {
    const auto path = std::filesystem::path(testing::TempDir()) / "players_truncate.json";
    {
        // The inner block closes the stream, so all 4096 bytes are on disk before the shorter file
        // replaces them. Without truncation the rest of the x's would follow the new text.
        std::ofstream old(path, std::ios::binary);
        old << std::string(4096, 'x');
    }
    PlayerRecord record;
    record.account_id = 1;
    ASSERT_TRUE(write_players_file(path, std::span(&record, 1)));
    std::string text;
    {
        // Binary mode keeps line ends as they are on disk; in text mode Windows would turn CR LF
        // into LF and hide a stray CR.
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(text, format_players_file(std::span(&record, 1)));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::filesystem::remove(path);
}

TEST(PlayersFile, WriteFailuresNameThePath) {
    const auto folder = std::filesystem::path(testing::TempDir());
    // a missing folder, and a folder where the file should be
    for (const auto& path : {folder / "no_such_folder_kx" / "p.json", folder}) {
        SCOPED_TRACE(path.string());
        const auto written = write_players_file(path, {});
        ASSERT_FALSE(written);
        EXPECT_NE(written.error().find('"' + path.string() + '"'), std::string::npos) << written.error();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "no_such_folder_kx"));
}

#ifdef _WIN32
// A reader that holds the file without delete sharing refuses the replace for as long as it holds it.
TEST(PlayersFile, WriteWaitsForAReaderThatHoldsTheFileBriefly) {
    const auto path = std::filesystem::path(testing::TempDir()) / "players_held.json";
    PlayerRecord record;
    record.account_id = 7;
    ASSERT_TRUE(write_players_file(path, {}));
    // first held for a moment, then past the retries, each time written with one more record
    std::vector<PlayerRecord> records;
    for (const DWORD held_ms : {300u, 4000u}) {
        SCOPED_TRACE(held_ms);
        const std::string before = format_players_file(records);
        record.account_id += 1;
        records.push_back(record);
        HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        std::thread release([reader, held_ms] {
            ::Sleep(held_ms);
            ::CloseHandle(reader);
        });
        const auto written = write_players_file(path, records);
        release.join();
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (held_ms < 1000) {
            EXPECT_TRUE(written) << written.error();
            EXPECT_EQ(text, format_players_file(records));
        } else {
            // held past the retries: a clear failure, the old file intact and no temporary left
            ASSERT_FALSE(written);
            EXPECT_NE(written.error().find("cannot replace the players file"), std::string::npos);
            EXPECT_EQ(text, before);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("players_held.json.")) << name;
    }
    std::filesystem::remove(path);
}
#endif

// The tank pass reads what the export wrote, or what the host wrote back after marking the author,
// and must lose nothing when it writes the file again.
TEST(PlayersFile, ReadsBackEveryMemberItWrites) {
    PlayerRecord full;
    full.account_id = 4000123;
    full.nickname = "Ab\"c";
    full.team_number = 2;
    full.battles = 4;
    full.win_rate = 53.1234f;
    full.avg_damage = 0.1f;
    // Zero has to come back as zero and not as an absent value. The 65535, 255 and 4294967295
    // below are the largest values of 16, 8 and 32 bits.
    full.tank_battles = 0;
    full.tank_win_rate = 12.5f;
    full.tank_avg_damage = 3.0e-7f;
    full.is_author = true;
    full.clan_tag = "КЛАН";
    full.tank_id = 65535;
    full.tank_level = 10;
    full.tank_short = "IS";
    full.gunmarks = 255;
    full.platoon_id = 4294967295u;
    full.platoon_mate_ids = std::vector<std::uint32_t>{5, 9};
    full.boosters = std::vector<std::string>{"b1"};
    PlayerRecord bare;
    bare.account_id = 7;
    const std::vector<PlayerRecord> records{full, bare};

    // This also covers the nulls: the bare record's avg_damage and tank_id are written as null and
    // have to be read back as absent.
    EXPECT_EQ(parse_players_file(format_players_file(records)), records);
    // the host's writer: no fixed layout, integers without a fraction, six decimals for the rest
    PlayerRecord host = bare;
    host.is_author = true;
    host.win_rate = 50.0f;
    // Members may come in another order, an integer 50 is accepted as 50.0f, and an unknown member
    // is passed over without an error.
    EXPECT_EQ(parse_players_file(R"([{"is_author":true,"account_id":7,"win_rate":50,"unknown":[1]}])"),
              std::vector<PlayerRecord>{host});
    EXPECT_EQ(parse_players_file("[]"), std::vector<PlayerRecord>{});
}

TEST(PlayersFile, RefusesWhatItCouldNotWriteBackUnchanged) {
    // Records are counted from 1 in the messages. A number outside its member's range is reported
    // like a wrong type: 4294967296 is 2^32, one too many for an account id, and 65536 is 2^16,
    // one too many for a tank id. One wrong item refuses the whole boosters list. Text cut off in
    // mid-array gets the same message as an object.
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "not a JSON array"},
        {"[1", "not a JSON array"},
        {"[7]", "record 1: not an object"},
        {R"([{"account_id": 1}, {"nickname": "x"}])", "record 2: no \"account_id\""},
        {R"([{"account_id": "1"}])", "record 1: \"account_id\" has a value of another type"},
        {R"([{"account_id": 4294967296}])", "record 1: \"account_id\" has a value of another type"},
        {R"([{"account_id": 1, "tank_id": 65536}])", "record 1: \"tank_id\" has a value of another type"},
        {R"([{"account_id": 1, "battles": -1}])", "record 1: \"battles\" has a value of another type"},
        {R"([{"account_id": 1, "win_rate": "50"}])", "record 1: \"win_rate\" has a value of another type"},
        {R"([{"account_id": 1, "boosters": ["a", 2]}])",
         "record 1: \"boosters\" has a value of another type"},
    };
    for (const auto& [text, message] : cases) {
        const auto parsed = parse_players_file(text);
        // The error may only be read from a failed result, so the test stops here if parsing
        // succeeded.
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), message) << text;
    }
}

} // namespace
} // namespace kestrova::core
