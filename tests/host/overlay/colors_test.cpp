/*
 * Pins down how the overlay picks text colours, by calling the pure colour functions with fixed
 * inputs. The first two tests walk numeric scales on both sides of each threshold, including a
 * missing value. The rainbow test checks the HSV arithmetic first and then the time-driven colour
 * built on it. The last test covers colours that depend on a player's name and clan tag, a
 * highlighted nickname or a status text, where several rules can apply to one row and their
 * precedence matters.
 */
#include <gtest/gtest.h>

#include "overlay/colors.h"

namespace kestrova::overlay {
namespace {

TEST(ColourScales, BoundariesFallOnTheDocumentedSide) {
    struct Case {
        Colour actual;
        Colour expected;
        const char* what;
    };
    // The scales differ at their edges. Win rate takes the lower bound into the better band (60.0
    // is light blue), while damage needs more than the bound (1500 stays white, 1500.5 is green).
    // Battles also need more than 5000, 20000 or 50000, yet the rainbow starts at exactly 100000.
    // A missing value is white for win rate and battles but grey for damage.
    const std::vector<Case> cases{
        {win_rate_color(70.0F), colours::purple, "win rate 70"},
        {win_rate_color(69.99F), colours::light_blue, "win rate 69.99"},
        {win_rate_color(60.0F), colours::light_blue, "win rate 60"},
        {win_rate_color(50.0F), colours::green, "win rate 50"},
        {win_rate_color(49.99F), colours::white, "win rate 49.99"},
        {win_rate_color(std::nullopt), colours::white, "no win rate"},
        {avg_damage_color(1500.0F), colours::white, "damage 1500"},
        {avg_damage_color(1500.5F), colours::green, "damage 1500.5"},
        {avg_damage_color(2000.0F), colours::green, "damage 2000"},
        {avg_damage_color(2500.0F), colours::light_blue, "damage 2500"},
        {avg_damage_color(2500.5F), colours::purple, "damage 2500.5"},
        {avg_damage_color(std::nullopt), colours::missing_grey, "no damage"},
        {battles_color(5000), colours::white, "battles 5000"},
        {battles_color(5001), colours::green, "battles 5001"},
        {battles_color(20001), colours::light_blue, "battles 20001"},
        {battles_color(50001), colours::purple, "battles 50001"},
        {battles_color(99999), colours::purple, "battles 99999"},
        {battles_color(100000), colours::rainbow, "battles 100000"},
        {battles_color(std::nullopt), colours::white, "no battles"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
    // the palette as COLORREF (0x00BBGGRR)
    EXPECT_EQ(colours::red, 0x4444FFU);
    // Blue sits in the high byte: 0xF7C34F is red 0x4F, green 0xC3, blue 0xF7.
    EXPECT_EQ(colours::light_blue, 0xF7C34FU);
}

TEST(ColourScales, RatingsFromRedToPurple) {
    const struct {
        std::optional<float> rating;
        Colour expected;
    } cases[] = {
        {0.0F, colours::red},
        {799.0F, colours::red},
        {800.0F, colours::white},
        {1299.0F, colours::white},
        {1300.0F, colours::green},
        {1699.0F, colours::green},
        {1700.0F, colours::light_blue},
        {2199.0F, colours::light_blue},
        {2200.0F, colours::purple},
        {4000.0F, colours::purple},
        {std::nullopt, colours::missing_grey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rating_color(c.rating), c.expected) << c.rating.value_or(-1.0F);
        // the account's rating and the one in the battle's tank read the same scale
        for (const Column column : {Column::rating, Column::tank_rating}) {
            // Both fields hold the same value, so one expected colour serves whichever column is
            // read.
            const PlayerRow row{.rating = c.rating, .tank_rating = c.rating};
            EXPECT_EQ(figure_colour(column, row), c.expected) << c.rating.value_or(-1.0F);
            EXPECT_EQ(mean_colour(column, c.rating), c.expected) << c.rating.value_or(-1.0F);
        }
    }
    // a mean is coloured as the whole number it reads
    EXPECT_EQ(mean_colour(Column::rating, 1299.6), colours::green);
    // 799.4 reads as 799 and stays red, whereas 1299.6 above reads as 1300 and crosses into green;
    // truncation would have left that one white.
    EXPECT_EQ(mean_colour(Column::rating, 799.4), colours::red);
    EXPECT_EQ(mean_colour(Column::tank_rating, 2199.5), colours::purple);
}

TEST(Rainbow, HsvConversionAndTheAnimatedHue) {
    EXPECT_EQ(hsv_to_colorref(0.0F, 1.0F, 1.0F), rgb(255, 0, 0));
    EXPECT_EQ(hsv_to_colorref(120.0F, 1.0F, 1.0F), rgb(0, 255, 0));
    EXPECT_EQ(hsv_to_colorref(240.0F, 1.0F, 1.0F), rgb(0, 0, 255));
    // Half saturation leaves blue at 0.5 * 255 = 127.5, which must round up to 128 rather than
    // truncate to 127.
    EXPECT_EQ(hsv_to_colorref(60.0F, 0.5F, 1.0F), rgb(255, 255, 128));
    // With zero saturation the hue has no effect, so the result is a plain grey.
    EXPECT_EQ(hsv_to_colorref(300.0F, 0.0F, 0.5F), rgb(128, 128, 128));
    // saturation 0.85: the weakest channel is 0.15 * 255
    EXPECT_EQ(rainbow_color(0), rgb(255, 38, 38));
    // The animation repeats after 3600 ms, so 1200 ms is a third of the cycle: hue 120, the green
    // expected next.
    EXPECT_EQ(rainbow_color(1200), rainbow_color(1200 + 3600));
    EXPECT_EQ(rainbow_color(1200), rgb(38, 255, 38));
    // The rainbow value is a marker that resolve replaces with the colour for the given time; an
    // ordinary colour passes through unchanged.
    EXPECT_EQ(resolve(colours::rainbow, 0), rgb(255, 38, 38));
    EXPECT_EQ(resolve(colours::green, 0), colours::green);
}

TEST(RowColours, ErrorMarkerPublisherAndHighlight) {
    const PlayerRow staff{.nickname = "Dev", .clan_tag = "wg"};
    const PlayerRow lesta{.nickname = "Dev", .clan_tag = "LeStA"};
    // WGX starts with a publisher tag but must not count as one: the whole tag is compared,
    // ignoring case.
    const PlayerRow clan{.nickname = "Hero", .clan_tag = "WGX"};
    const PlayerRow error{.nickname = "Press Acc/Error", .clan_tag = "WG"};
    EXPECT_EQ(nickname_color(staff, L"Dev", L""), colours::publisher_blue);
    EXPECT_EQ(nickname_color(lesta, L"Dev", L""), colours::publisher_blue);
    EXPECT_EQ(nickname_color(clan, L"Hero", L"Hero"), colours::rainbow);
    // The highlighted nickname is matched case-sensitively, and an empty one highlights nobody.
    EXPECT_EQ(nickname_color(clan, L"Hero", L"hero"), colours::white);
    EXPECT_EQ(nickname_color(clan, L"Hero", L""), colours::white);
    // the marker is red only when it is shown whole
    EXPECT_EQ(nickname_color(error, L"Press Acc/Error", L""), colours::red);
    // Once shortened, the text no longer equals the marker, so the row falls back to its WG tag's
    // blue. Shown whole, the marker wins over that tag.
    EXPECT_EQ(nickname_color(error, L"Press Acc/Er...", L""), colours::publisher_blue);

    EXPECT_EQ(tank_color(staff, false, L""), colours::tank_grey);
    EXPECT_EQ(tank_color(staff, true, L""), colours::publisher_blue);
    EXPECT_EQ(tank_color(clan, true, L"Hero"), colours::rainbow);
    // Without the flag the tank stays grey even for a highlighted player; the flag lets the
    // publisher and highlight colours through.
    EXPECT_EQ(tank_color(clan, false, L"Hero"), colours::tank_grey);

    EXPECT_EQ(
        status_color(L"Failed to fetch players", {L"Failed to fetch players", L"Application id refused"}),
        colours::red);
    // A match with any listed text gives red, not just the first.
    EXPECT_EQ(
        status_color(L"Application id refused", {L"Failed to fetch players", L"Application id refused"}),
        colours::red);
    EXPECT_EQ(status_color(L"Fetching...", {L"Failed to fetch players"}), colours::header_grey);
}

} // namespace
} // namespace kestrova::overlay
