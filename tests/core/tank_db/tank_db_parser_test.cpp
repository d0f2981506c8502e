/*
 * Feeds JSON text straight to parse_tank_database and checks its two outcomes: a map from numeric
 * id to level and short name, or an empty result. One test holds texts that must be accepted, the
 * other a table of texts that must yield no database at all.
 */
#include <gtest/gtest.h>

#include "tank_db/tank_db_parser.h"

namespace kestrova::core {
namespace {

TEST(TankDbParser, ReadsEntriesAndToleratesExtraKeys) {
    // The ids reach the 16-bit limit and the levels the 8-bit limit; "00017" shows that leading
    // zeros are allowed and read as 17.
    const auto db = parse_tank_database(R"( {
        "1": {"level": 10, "short": "Ob. 140", "nation": "ussr", "tags": [{"a": [1, {}]}, null]},
        "65535": {"short": "", "level": 255},
        "00017": {"level": 0, "short": "Zero"},
        "1": {"level": 8, "short": "Later"}
    } )"
                                        "\n\t\r ");
    ASSERT_TRUE(db);
    // Four entries are listed, but "1" occurs twice, which leaves 1, 17 and 65535.
    EXPECT_EQ(db->size(), 3u);
    EXPECT_EQ(db->at(1).short_name, "Later") << "a repeated id: the later entry counts";
    EXPECT_EQ(db->at(1).level, 8);
    EXPECT_EQ(db->at(65535).level, 255);
    EXPECT_EQ(db->at(17).short_name, "Zero");

    ASSERT_TRUE(parse_tank_database("{}"));
    EXPECT_TRUE(parse_tank_database("{}")->empty());
}

TEST(TankDbParser, AnyFlawInvalidatesTheWholeFile) {
    // A repeated key inside one entry is a flaw, although a repeated id is not. The text with "2":
    // [5, "b"] shows that a good entry before the bad one is not kept either.
    const char* const files[] = {
        R"({"65536": {"level": 1, "short": "a"}})",
        R"({"-1": {"level": 1, "short": "a"}})",
        R"({"+1": {"level": 1, "short": "a"}})",
        R"({"1a": {"level": 1, "short": "a"}})",
        R"({"": {"level": 1, "short": "a"}})",
        R"({"99999999999999999999": {"level": 1, "short": "a"}})",
        R"({"1": {"level": 256, "short": "a"}})",
        R"({"1": {"level": -1, "short": "a"}})",
        R"({"1": {"level": 5.0, "short": "a"}})",
        R"({"1": {"level": "5", "short": "a"}})",
        R"({"1": {"level": 5, "short": 5}})",
        R"({"1": {"level": 5, "short": null}})",
        R"({"1": {"level": 5}})",
        R"({"1": {"short": "a"}})",
        R"({"1": {"level": 5, "short": "a", "level": 5}})",
        R"({"1": {"short": "a", "level": 5, "short": "b"}})",
        R"({"1": {"level": 5, "short": "a"}, "2": [5, "b"]})",
        R"({"1": 5})",
        R"([{"level": 5, "short": "a"}])",
        R"({"1": {"level": 5, "short": "a"}} x)",
        R"({"1": {"level": 5, "short": "a"}}{})",
        R"({"1": {"level": 5, "short": "a"})",
        "{\"1\": {\"level\": 5, \"short\": \"\xff\"}}",
        "",
    };
    for (const char* file : files) {
        EXPECT_FALSE(parse_tank_database(file)) << file;
    }
}

} // namespace
} // namespace kestrova::core
