/*
 * Checks how the overlay's opacity and scale are stepped and limited, and how they and the left
 * and right positions pass through a JSON settings file. The store tests write raw text to a file
 * in a temporary folder, run the load or save functions on its path, and compare the loaded values
 * or the whole file parsed again. Malformed content is expected to give defaults or absent
 * coordinates, not an error.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "json/minjson.h"
#include "overlay/overlay_store.h"
#include "settings/settings.h"
#include "temp_folder.h"

namespace kestrova::overlay {
namespace {

TEST(OverlayLimits, StepsStopAtTheirLimits) {
    EXPECT_FLOAT_EQ(stepped_opacity(0.97F, 1), 1.0F);
    // The distance to the limit is 0.62 and one step is 0.05, so the thirteenth press reaches 0.3
    // and the other seventeen must leave it there.
    float opacity = 0.92F;
    for (int press = 0; press < 30; ++press) {
        opacity = stepped_opacity(opacity, -1);
    }
    EXPECT_FLOAT_EQ(opacity, 0.3F);
    EXPECT_FLOAT_EQ(stepped_opacity(0.5F, 0), 0.5F);
    // A count of -7 still moves one step of 0.05: the sign gives the direction and the size is
    // ignored.
    EXPECT_NEAR(stepped_opacity(0.5F, -7), 0.45F, 1e-6);
    EXPECT_FLOAT_EQ(stepped_scale(1.9F, 1), 2.0F);
    EXPECT_FLOAT_EQ(stepped_scale(0.55F, -1), 0.5F);
    // 0.92 * 255 is 234.6, so the expected 234 means that the fraction is dropped, not rounded.
    EXPECT_EQ(opacity_alpha(0.92F), 234);
    EXPECT_EQ(opacity_alpha(1.0F), 255);
}

class OverlayStore : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::wstring config = folder.file(L"config.json");

    void write(std::string_view text) const { ASSERT_TRUE(write_whole_file(config, text)); }
    // An absent or unparsable file gives a default value, so a save that wrote nothing usable
    // shows up as a mismatch in the comparison.
    [[nodiscard]] minjson::Value stored() const {
        return minjson::parse_json(read_whole_file(config).value_or("")).value_or(minjson::Value());
    }
};

TEST_F(OverlayStore, StoredValuesAreClampedOrIgnored) {
    struct Case {
        const char* config;
        float opacity;
        float scale;
    };
    const std::vector<Case> cases{
        {R"({"overlay_positions": {"opacity": 5, "scale": "big"}})", 1.0F, 1.0F},
        {R"({"overlay_positions": {"opacity": 0.1, "scale": 7}})", 0.3F, 2.0F},
        {R"({"overlay_positions": {"opacity": 0.5, "scale": 0.75}})", 0.5F, 0.75F},
        {R"({"overlay_positions": "none"})", 0.92F, 1.0F},
        {R"(not json)", 0.92F, 1.0F},
    };
    for (const Case& c : cases) {
        write(c.config);
        EXPECT_FLOAT_EQ(load_opacity_from_store(config), c.opacity) << c.config;
        EXPECT_FLOAT_EQ(load_scale_from_store(config), c.scale) << c.config;
    }
    // NaN compares false with both limits, so clamping alone would let it through.
    EXPECT_FLOAT_EQ(usable_opacity(std::nan("")), 0.92F);
}

TEST_F(OverlayStore, PositionsAreReadPerCoordinate) {
    // 12.9 loses its fraction, and the text in "y" makes only that coordinate absent.
    write(R"({"overlay_positions": {"left": {"x": 12.9, "y": "top"}, "right": {"y": -40}}})");
    const StoredPoint left = load_position(config, Anchor::left);
    EXPECT_EQ(left.x, 12);
    EXPECT_FALSE(left.y.has_value());
    const StoredPoint right = load_position(config, Anchor::right);
    EXPECT_FALSE(right.x.has_value());
    EXPECT_EQ(right.y, -40);
}

TEST_F(OverlayStore, SavingChangesOneMemberAndKeepsEverythingElse) {
    write(R"({"lang": "en", "overlay_positions": {"left": {"x": 1, "y": 2}, "scale": 1.5}})");
    save_positions(config, Anchor::right, {900, 33});
    // This save has to start from what the previous one wrote, or the new right position would be
    // lost.
    save_opacity_to_store(config, 0.5F);
    const minjson::Value value = stored();
    EXPECT_EQ(*value.find("lang"), minjson::Value("en"));
    const minjson::Value* positions = value.find("overlay_positions");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(*positions->find("left"), minjson::Value(minjson::Value::Object{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(*positions->find("right"), minjson::Value(minjson::Value::Object{{"x", 900}, {"y", 33}}));
    EXPECT_EQ(*positions->find("scale"), minjson::Value(1.5));
    EXPECT_EQ(*positions->find("opacity"), minjson::Value(0.5));
    EXPECT_EQ(load_position(config, Anchor::right).x, 900);
}

TEST_F(OverlayStore, AnUnreadableFileIsRewrittenWithTheOverlayMemberOnly) {
    write("[1, 2");
    save_scale_to_store(config, 1.25F);
    EXPECT_EQ(stored(), minjson::Value(minjson::Value::Object{
                            {"overlay_positions", minjson::Value::Object{{"scale", 1.25}}}}));
    // a mistyped member is replaced, not merged
    write(R"({"overlay_positions": [1]})");
    save_opacity_to_store(config, 0.75F);
    EXPECT_FLOAT_EQ(load_opacity_from_store(config), 0.75F);
}

} // namespace
} // namespace kestrova::overlay
