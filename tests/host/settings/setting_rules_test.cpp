/*
 * Checks the rules that turn stored setting texts into usable values: whole numbers, sort mode,
 * nickname length, region and the flags for the displayed fields. Bad input leads to a default, a
 * clamped number or nothing, depending on the setting. The flags are also written back to text,
 * and they decide whether the tank pass is wanted.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "settings/publishers.h"
#include "settings/setting_rules.h"

namespace {

using kestrova::DisplayField;
using kestrova::DisplayFields;
using Stored = std::optional<std::string>;

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so 12abc gives 12. No digit right after the sign, or a number outside the range of int,
// gives nothing rather than a clamped value. The smallest int is written as a subtraction because
// 2147483648 alone doesn't fit an int.
TEST(SettingRules, ParsesALeadingInteger) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"3", 3},
        {"  \t-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+ 1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::parse_setting_int(c.text), c.expected) << '"' << c.text << '"';
    }
}

// A sort mode out of range falls back to 1, while a nickname length is clamped to 3 to 24: a
// stored 0 gives mode 1 and length 3, and 30 gives mode 1 and length 24. Without a number the
// overlay takes 24, but setup gets nothing and can tell that no length was stored.
TEST(SettingRules, ClampsOrDefaultsEachNumericKey) {
    const struct {
        Stored stored;
        int sort_mode;
        int overlay_nick;
        std::optional<int> setup_nick;
    } cases[] = {
        {std::nullopt, 1, 24, std::nullopt},
        {"letters", 1, 24, std::nullopt},
        {"3", 3, 3, 3},
        {"7", 1, 7, 7},
        {"0", 1, 3, 3},
        {"-2", 1, 3, 3},
        {"2", 2, 3, 3},
        {"30", 1, 24, 24},
        {"4x", 4, 4, 4},
    };
    for (const auto& c : cases) {
        const std::string name = c.stored.value_or("(absent)");
        EXPECT_EQ(kestrova::sort_mode_number(kestrova::stored_sort_mode(c.stored)), c.sort_mode) << name;
        EXPECT_EQ(kestrova::overlay_nick_chars(c.stored), c.overlay_nick) << name;
        EXPECT_EQ(kestrova::usable_nick_chars(c.stored), c.setup_nick) << name;
    }
}

// Codes are matched as they stand, with no trimming and no change of case.
TEST(SettingRules, AcceptsOnlyTheExactRegionCodes) {
    const kestrova::PublisherEntry& wg = kestrova::publisher_entry("wg");
    EXPECT_EQ(kestrova::usable_region(wg, "eu"), "eu");
    EXPECT_EQ(kestrova::usable_region(wg, "na"), "na");
    EXPECT_EQ(kestrova::usable_region(wg, "asia"), "asia");
    for (const char* unusable : {"EU", "eu ", "ru", ""}) {
        EXPECT_EQ(kestrova::usable_region(wg, unusable), std::nullopt) << unusable;
    }
    EXPECT_EQ(kestrova::usable_region(wg, std::nullopt), std::nullopt);
    // a publisher with one service has no region to store
    EXPECT_EQ(kestrova::usable_region(kestrova::publisher_entry("lesta"), ""), std::nullopt);
}

TEST(SettingRules, ReadsDisplayFields) {
    using Flags = std::array<bool, 12>;
    // an item added later has its default in every text written before it existed: tank statistics,
    // met before, the session row and the rating on, the win chance and the tank rating off
    const struct {
        Stored stored;
        // Each character sets the flag at its own place, and only 1 turns it on, so x counts as
        // off. Places past the end of the text keep their defaults: 10101 sets five flags and
        // leaves seven. A text of four characters is too short to be used and gives the defaults
        // throughout.
        Flags expected;
    } cases[] = {
        {std::nullopt, {true, true, true, true, true, true, true, true, true, false, true, false}},
        {"0000", {true, true, true, true, true, true, true, true, true, false, true, false}},
        {"10101", {true, false, true, false, true, true, true, true, true, false, true, false}},
        {"000000", {false, false, false, false, false, false, true, true, true, false, true, false}},
        {"011110", {false, true, true, true, true, false, true, true, true, false, true, false}},
        {"0000000", {false, false, false, false, false, false, false, true, true, false, true, false}},
        {"1111110", {true, true, true, true, true, true, false, true, true, false, true, false}},
        {"1x1x1x1", {true, false, true, false, true, false, true, true, true, false, true, false}},
        {"1x1x1x1x", {true, false, true, false, true, false, true, false, true, false, true, false}},
        {"1111111001", {true, true, true, true, true, true, true, false, false, true, true, false}},
        {"00000000000", {false, false, false, false, false, false, false, false, false, false, false, false}},
        {"000000000001", {false, false, false, false, false, false, false, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::display_fields_from(c.stored).shown, c.expected) << c.stored.value_or("(absent)");
    }
}

TEST(SettingRules, DisplayFieldsTextRoundTrips) {
    DisplayFields fields;
    fields[DisplayField::tank] = false;
    fields[DisplayField::smart_display] = false;
    // The two fields switched off are the second and sixth characters. The zeros at the tenth and
    // twelfth are the win chance and the tank rating, which are off by default.
    EXPECT_EQ(kestrova::display_fields_text(fields), "101110111010");
    fields[DisplayField::tank_statistics] = false;
    fields[DisplayField::win_chance] = true;
    fields[DisplayField::rating] = false;
    fields[DisplayField::tank_rating] = true;
    // Against the text above, the seventh and eleventh characters turn to 0 and the tenth and
    // twelfth to 1, which ties each of these fields to its place.
    EXPECT_EQ(kestrova::display_fields_text(fields), "101110011101");
    EXPECT_EQ(kestrova::display_fields_from(kestrova::display_fields_text(fields)), fields);
}

// One of three flags is enough: the seventh, eleventh or twelfth. Seven zeros still ask for the
// pass, because the text ends before the eleventh place and the rating is on by default.
TEST(SettingRules, TheTankPassRunsWhileAColumnShowsWhatItAdds) {
    const struct {
        const char* stored;
        bool wanted;
    } cases[] = {
        {"111111111010", true},  // the defaults: tank statistics and the rating
        {"111111011100", false}, // the career columns and every option, nothing of the tank pass
        {"000000100000", true},  // tank statistics alone
        {"000000000010", true},  // the rating alone
        {"000000000001", true},  // the tank rating alone
        {"0000000", true},       // an older text: the rating as it defaults
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::tank_pass_wanted(kestrova::display_fields_from(std::string(c.stored))), c.wanted)
            << c.stored;
    }
}

} // namespace
