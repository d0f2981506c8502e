#include <gtest/gtest.h>
#include <optional>
#include <string_view>

#include "menus/menu_rules.h"
#include "overlay/overlay_messages.h"

namespace kestrova::menus {
namespace {

TEST(MenuChoice, AcceptsOnlyTheExactDigitOfAnOfferedItem) {
    struct Case {
        std::wstring_view line;
        std::optional<int> choice;
    };
    const Case cases[] = {
        {L"1", 1},
        {L"4", 4},
        {L"5", std::nullopt},
        {L"0", std::nullopt},
        {L"01", std::nullopt},
        {L"1 ", std::nullopt},
        {L" 1", std::nullopt},
        {L"", std::nullopt},
        {L"x", std::nullopt},
        {L"\uFF11", std::nullopt}, // a full-width digit one is not "1"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbered_choice(c.line, 4), c.choice) << "line [" << std::wstring(c.line).size() << "]";
    }
}

TEST(MenuChoice, MapsLanguageAndRegionItems) {
    EXPECT_EQ(language_choice(L"1"), Language::english);
    EXPECT_EQ(language_choice(L"2"), Language::russian);
    EXPECT_EQ(language_choice(L"3"), Language::ukrainian);
    EXPECT_EQ(language_choice(L"4"), std::nullopt);
    EXPECT_EQ(region_choice(L"1"), "eu");
    EXPECT_EQ(region_choice(L"2"), "na");
    EXPECT_EQ(region_choice(L"3"), "asia");
    EXPECT_EQ(region_choice(L"1 "), std::nullopt);
}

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
    const Case cases[] = {
        {"111110", L"1", "011110", true},
        {"111110", L"2", "101110", true},
        {"111110", L"3", "110110", true},
        {"111110", L"5", "111100", true},
        {"111110", L"6", "111111", true},
        {"111111", L"6", "111110", true},
        // smart display picks nickname and tank itself: items 1 and 2 change nothing
        {"111111", L"1", "111111", false},
        {"111111", L"2", "111111", false},
        {"111111", L"4", "111011", true},
        {"111110", L"8", "111110", false},
        {"111110", L" 3", "111110", false},
        {"111110", L"", "111110", false},
    };
    for (const Case& c : cases) {
        const DisplayFieldsStep step = apply_display_fields_choice(fields_from(c.before), c.line);
        EXPECT_EQ(display_fields_text(step.fields), c.after) << c.before;
        EXPECT_EQ(step.save, c.save) << c.before;
        EXPECT_FALSE(step.back);
    }
}

TEST(DisplayFieldsScreen, SevenGoesBackWithoutAChange) {
    const DisplayFieldsStep step = apply_display_fields_choice(fields_from("101010"), L"7");
    EXPECT_TRUE(step.back);
    EXPECT_FALSE(step.save);
    EXPECT_EQ(display_fields_text(step.fields), "101010");
}

TEST(DisplayFieldsScreen, ColumnMaskHasOneBitPerColumnAndLeavesSmartDisplayOut) {
    EXPECT_EQ(column_mask(fields_from("111111")), 0b11111u);
    EXPECT_EQ(column_mask(fields_from("100000")), 0b00001u);
    EXPECT_EQ(column_mask(fields_from("010001")), 0b00010u);
    EXPECT_EQ(column_mask(fields_from("000010")), 0b10000u);
}

TEST(DisplayFieldsScreen, TellsARunningOverlayAboutEveryLineButSeven) {
    using P = OverlayPost;
    const DisplayFields after = fields_from("101011");
    EXPECT_EQ(display_fields_posts(L"3", after),
              (std::vector<P>{{overlay::msg_columns, 0b10101}, {overlay::msg_smart_display, 1}}));
    // the smart display line sends its flag first, then the same pair as every other line
    EXPECT_EQ(display_fields_posts(L"6", fields_from("111110")),
              (std::vector<P>{{overlay::msg_smart_display, 0},
                              {overlay::msg_columns, 0b11111},
                              {overlay::msg_smart_display, 0}}));
    EXPECT_EQ(display_fields_posts(L"nonsense", after).size(), 2u);
    EXPECT_TRUE(display_fields_posts(L"7", after).empty());
}

} // namespace
} // namespace kestrova::menus
