#include <gtest/gtest.h>
#include <optional>
#include <string_view>

#include "menus/menu_rules.h"
#include "overlay/overlay_messages.h"

namespace kestrova::menus {
namespace {

TEST(MenuChoice, AcceptsOnlyTheExactNumberOfAnOfferedItem) {
    struct Case {
        std::wstring_view line;
        int count;
        std::optional<int> choice;
    };
    const Case cases[] = {
        {L"1", 4, 1},
        {L"4", 4, 4},
        {L"5", 4, std::nullopt},
        {L"0", 4, std::nullopt},
        {L"01", 4, std::nullopt},
        {L"1 ", 4, std::nullopt},
        {L" 1", 4, std::nullopt},
        {L"", 4, std::nullopt},
        {L"x", 4, std::nullopt},
        {L"\uFF11", 4, std::nullopt}, // a full-width digit one is not "1"
        // a list past nine takes numbers of two digits, written as they are
        {L"9", 12, 9},
        {L"10", 12, 10},
        {L"12", 12, 12},
        {L"13", 12, std::nullopt},
        {L"010", 12, std::nullopt},
        {L"1 0", 12, std::nullopt},
        {L"+10", 12, std::nullopt},
        {L"-1", 12, std::nullopt},
        {L"99999999999", 12, std::nullopt}, // no overflow into an offered number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbered_choice(c.line, c.count), c.choice)
            << "line size " << c.line.size() << " of " << c.count;
    }
}

TEST(PastedPath, DropsTheBlanksAndQuotesAPasteBrings) {
    struct Case {
        std::wstring_view line;
        std::wstring_view path;
    };
    const Case cases[] = {
        {LR"(C:\Games\replays)", LR"(C:\Games\replays)"},
        {LR"("C:\Program Files\Game\replays")", LR"(C:\Program Files\Game\replays)"}, // "Copy as path"
        {LR"(  "C:\My replays"  )", LR"(C:\My replays)"},                             // a dragged folder
        {L"\t C:\\a b \t", L"C:\\a b"},
        {LR"("C:\one)", LR"("C:\one)"}, // a lone quote is not a pair: the folder check refuses it
        {LR"("")", L""},
        {L"   ", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasted_path(c.line), c.path);
    }
}

TEST(MenuChoice, ChoosesTheItemOfTheNumber) {
    constexpr TextKey items[] = {key::menu_run, key::menu_settings, key::menu_about, key::menu_exit};
    EXPECT_EQ(chosen_item(L"1", items), key::menu_run);
    EXPECT_EQ(chosen_item(L"4", items), key::menu_exit);
    EXPECT_EQ(chosen_item(L"5", items), std::nullopt);
    EXPECT_EQ(chosen_item(L"", items), std::nullopt);
}

TEST(MenuChoice, MapsLanguageAndRegionItems) {
    EXPECT_EQ(language_choice(L"1"), Language::english);
    EXPECT_EQ(language_choice(L"2"), Language::russian);
    EXPECT_EQ(language_choice(L"3"), Language::ukrainian);
    EXPECT_EQ(language_choice(L"4"), std::nullopt);
    const kestrova::PublisherEntry& wg = kestrova::publisher_entry("wg");
    EXPECT_EQ(region_choice(L"1", wg), "eu");
    EXPECT_EQ(region_choice(L"2", wg), "na");
    EXPECT_EQ(region_choice(L"3", wg), "asia");
    EXPECT_EQ(region_choice(L"4", wg), std::nullopt);
    EXPECT_EQ(region_choice(L"1 ", wg), std::nullopt);
    // the client's number is its kind's value
    EXPECT_EQ(client_choice(L"1"), ClientKind::steam_or_wargaming);
    EXPECT_EQ(client_choice(L"3"), ClientKind::lesta);
    EXPECT_EQ(client_choice(L"4"), std::nullopt);
}

// Unlike a menu choice, this is a lenient parse: leading blanks, a sign and trailing text are
// accepted, so "  +7 chars" stores 7. The range check comes before the clamp, which is why
// 2147483647 becomes 24 while one more gives nothing.
TEST(NickLength, StoresTheLeadingIntegerClampedToThreeToTwentyFour) {
    struct Case {
        std::wstring_view line;
        std::optional<int> stored;
    };
    const Case cases[] = {
        {L"40", 24},
        {L"2", 3},
        {L"-5", 3},
        {L"12", 12},
        {L"  +7 chars", 7},
        {L"abc", std::nullopt},
        {L"", std::nullopt},
        {L"2147483647", 24},
        {L"2147483648", std::nullopt}, // outside the 32-bit range: nothing, not 24
        {L"-2147483649", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nick_length_from_input(c.line), c.stored) << std::string(c.line.begin(), c.line.end());
    }
}

DisplayFields fields_from(std::string_view text) {
    return display_fields_from(std::string(text));
}

TEST(DisplayFieldsScreen, TogglesTheChosenFlagAndSavesIt) {
    struct Case {
        std::string_view before;
        std::wstring_view line;
        std::string_view after;
        bool save;
    };
    // every save writes all twelve items; those added after the seventh read with their defaults
    // from a shorter text (met before, the session row and the rating on, the win chance and the
    // tank rating off)
    const Case cases[] = {
        {"1111101", L"1", "011110111010", true},
        {"1111101", L"2", "101110111010", true},
        {"1111101", L"3", "110110111010", true},
        {"1111101", L"5", "111100111010", true},
        // item 6 is the tank statistics, stored after smart display; a six-character text has them on
        {"111110", L"6", "111110011010", true},
        {"1111100", L"6", "111110111010", true},
        // items 7 and 8, the ratings, are stored last
        {"1111101", L"7", "111110111000", true},
        {"1111101", L"8", "111110111011", true},
        {"1111111001", L"7", "111111100100", true},
        {"1111101", L"9", "111111111010", true},
        {"1111111", L"9", "111110111010", true},
        {"1111101", L"10", "111110101010", true},
        {"1111101", L"11", "111110110010", true},
        {"1111101", L"12", "111110111110", true},
        // smart display picks nickname and tank itself: items 1 and 2 change nothing
        {"1111111", L"1", "111111111010", false},
        {"1111111", L"2", "111111111010", false},
        {"1111111", L"4", "111011111010", true},
        {"1111101", L"14", "111110111010", false},
        {"1111101", L" 3", "111110111010", false},
        {"1111101", L"", "111110111010", false},
    };
    for (const Case& c : cases) {
        const DisplayFieldsStep step = apply_display_fields_choice(fields_from(c.before), c.line);
        EXPECT_EQ(display_fields_text(step.fields), c.after) << c.before;
        EXPECT_EQ(step.save, c.save) << c.before;
        EXPECT_FALSE(step.back);
    }
}

TEST(DisplayFieldsScreen, ThirteenGoesBackWithoutAChange) {
    const DisplayFieldsStep step = apply_display_fields_choice(fields_from("101010000101"), L"13");
    EXPECT_TRUE(step.back);
    EXPECT_FALSE(step.save);
    EXPECT_EQ(display_fields_text(step.fields), "101010000101");
}

TEST(DisplayFieldsScreen, ColumnMaskHasOneBitPerColumnAndLeavesSmartDisplayOut) {
    // bit 6 is the rating, on unless the text says otherwise; bit 7 the tank rating
    EXPECT_EQ(column_mask(fields_from("1111111")), 0b01111111u);
    EXPECT_EQ(column_mask(fields_from("1000000")), 0b01000001u);
    EXPECT_EQ(column_mask(fields_from("0100010")), 0b01000010u);
    EXPECT_EQ(column_mask(fields_from("0000100")), 0b01010000u);
    EXPECT_EQ(column_mask(fields_from("000000")), 0b01100000u);
    EXPECT_EQ(column_mask(fields_from("000000000001")), 0b10000000u);
}

TEST(DisplayFieldsScreen, TellsARunningOverlayAboutEveryLineButBack) {
    using P = OverlayPost;
    const DisplayFields after = fields_from("1010110");
    EXPECT_EQ(display_fields_posts(L"3", after),
              (std::vector<P>{{overlay::msg_columns, 0b01010101}, {overlay::msg_smart_display, 1}}));
    // the smart display line sends its flag first, then the same pair as every other line
    EXPECT_EQ(display_fields_posts(L"9", fields_from("1111101")),
              (std::vector<P>{{overlay::msg_smart_display, 0},
                              {overlay::msg_columns, 0b01111111},
                              {overlay::msg_smart_display, 0}}));
    EXPECT_EQ(display_fields_posts(L"nonsense", after).size(), 2u);
    EXPECT_TRUE(display_fields_posts(L"13", after).empty());
}

} // namespace
} // namespace kestrova::menus
