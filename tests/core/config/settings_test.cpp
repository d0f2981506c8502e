#include <algorithm>
#include <gtest/gtest.h>

#include "config/service_settings.h"
#include "test_env.h"

namespace kestrova::core {
namespace {

using test::ScopedEnv;

constexpr std::string_view id_a = "0123456789abcdef0123456789abcdef";
constexpr std::string_view id_b = "fedcba9876543210fedcba9876543210";

TEST(Settings, RegionIsChosenByExactValue) {
    const struct {
        std::optional<std::string> value;
        WgRegion region;
    } cases[] = {
        {std::nullopt, WgRegion::eu}, {"na", WgRegion::na},  {"asia", WgRegion::asia}, {"eu", WgRegion::eu},
        {"NA", WgRegion::eu},         {" na", WgRegion::eu}, {"na ", WgRegion::eu},    {"", WgRegion::eu},
        {"Asia", WgRegion::eu},       {"ru", WgRegion::eu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wg_region_from(c.value), c.region) << (c.value ? "\"" + *c.value + "\"" : "unset");
        const ScopedEnv region("KESTROVA_WG_REGION", c.value);
        EXPECT_EQ(current_wg_region(), c.region) << (c.value ? *c.value : "unset");
    }
}

TEST(Settings, ApplicationIdListsToleratePunctuationButNothingElse) {
    const std::string a(id_a), b(id_b);
    std::string upper_b = b;
    std::ranges::transform(upper_b, upper_b.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    const struct {
        std::string csv;
        ApplicationIds ids;
    } cases[] = {
        {a, std::vector{a}},
        {a + "," + b + "," + a, std::vector{a, b, a}},
        {a + ", " + b, std::vector{a, b}},
        {"  " + a + "\t,\t" + b + "  ", std::vector{a, b}},
        {a + ",", std::vector{a}},
        {"," + a + ",, ," + b + ",", std::vector{a, b}},
        {upper_b, std::vector{b}}, // the services' form is lower case
        {"", std::unexpected("VAR: no application id")},
        {" , ,", std::unexpected("VAR: no application id")},
        {a + "," + a.substr(1),
         std::unexpected("VAR: item 2 is not an application id (32 hexadecimal digits)")},
        {a + ",," + a + "0", std::unexpected("VAR: item 3 is not an application id (32 hexadecimal digits)")},
        {"g" + a.substr(1), std::unexpected("VAR: item 1 is not an application id (32 hexadecimal digits)")},
        {a.substr(0, 16) + " " + a.substr(16),
         std::unexpected("VAR: item 1 is not an application id (32 hexadecimal digits)")},
        {a + ";" + b, std::unexpected("VAR: item 1 is not an application id (32 hexadecimal digits)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_application_ids(c.csv, "VAR"), c.ids) << '"' << c.csv << '"';
    }
}

TEST(Settings, EnvironmentOverridesCompiledDefaults) {
    {
        const ScopedEnv unset("KESTROVA_WG_API_HOST_NA", std::nullopt);
        EXPECT_EQ(wg_api_host(WgRegion::na), KESTROVA_WG_API_HOST_NA);
    }
    {
        const ScopedEnv empty("KESTROVA_WG_API_HOST_NA", "");
        EXPECT_EQ(wg_api_host(WgRegion::na), KESTROVA_WG_API_HOST_NA);
    }
    const ScopedEnv eu("KESTROVA_WG_API_HOST_EU", "http://127.0.0.1:1/eu");
    const ScopedEnv na("KESTROVA_WG_API_HOST_NA", "http://127.0.0.1:1/na");
    const ScopedEnv asia("KESTROVA_WG_API_HOST_ASIA", "http://127.0.0.1:1/asia");
    const ScopedEnv lesta("KESTROVA_LESTA_API_HOST", "http://127.0.0.1:1/lesta");
    EXPECT_EQ(wg_api_host(WgRegion::eu), "http://127.0.0.1:1/eu");
    EXPECT_EQ(wg_api_host(WgRegion::na), "http://127.0.0.1:1/na");
    EXPECT_EQ(wg_api_host(WgRegion::asia), "http://127.0.0.1:1/asia");
    EXPECT_EQ(lesta_api_host(), "http://127.0.0.1:1/lesta");
}

TEST(Settings, ApplicationIdsFromEnvironmentOrDefaults) {
    {
        // the build's list (empty unless the builder gave ids), whatever its length
        const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", std::nullopt);
        const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", "");
        if (std::string_view(KESTROVA_WG_APPLICATION_IDS_CSV).empty()) {
            EXPECT_EQ(wg_application_ids().error(),
                      "no application id is set: set KESTROVA_WG_APPLICATION_IDS to "
                      "yours (32 hexadecimal digits; several separated by commas)");
        } else {
            EXPECT_EQ(wg_application_ids(),
                      parse_application_ids(KESTROVA_WG_APPLICATION_IDS_CSV,
                                            "the compiled-in default of KESTROVA_WG_APPLICATION_IDS"));
        }
    }
    const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", std::string(id_a) + "," + std::string(id_b));
    const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", "not-an-id");
    EXPECT_EQ(wg_application_ids(), (std::vector<std::string>{std::string(id_a), std::string(id_b)}));
    EXPECT_EQ(
        lesta_application_ids(),
        ApplicationIds(std::unexpected(
            "KESTROVA_LESTA_APPLICATION_IDS: item 1 is not an application id (32 hexadecimal digits)")));
}

TEST(Settings, TankDatabaseBaseIsUsedUnchangedWhenSet) {
    const struct {
        std::optional<std::string> value;
        std::string base;
    } cases[] = {
        {std::nullopt, KESTROVA_DEFAULT_TANK_DB_BASE},
        {"http://127.0.0.1:9/db/", "http://127.0.0.1:9/db/"},
        {" spaced ", " spaced "},
        {"", ""},
    };
    for (const auto& c : cases) {
        const ScopedEnv base("KESTROVA_TANKS_DB_BASE", c.value);
        EXPECT_EQ(tank_db_base(), c.base);
    }
}

TEST(Settings, ValueThatIsNotUnicodeCountsAsUnset) {
#ifdef _WIN32
    const ScopedEnv region("KESTROVA_WG_REGION", std::wstring(L"na\xD800"));
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", std::wstring(L"http://x/\xDC00"));
#else
    const ScopedEnv region("KESTROVA_WG_REGION", "na\xff");
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", "http://x/\xc3");
#endif
    EXPECT_EQ(current_wg_region(), WgRegion::eu);
    EXPECT_EQ(tank_db_base(), KESTROVA_DEFAULT_TANK_DB_BASE);
}

} // namespace
} // namespace kestrova::core
