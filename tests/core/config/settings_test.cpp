/*
 * Checks how the service settings come from environment variables, with compiled-in values as the
 * fallback. The tests share two publisher rows and set variables through ScopedEnv objects before
 * they ask for a region, host, id list or tank database base. The table loops change a variable on
 * each pass, so these values must be read at the call and not remembered. Only the id list parser
 * is also checked without the environment.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "config/service_settings.h"
#include "test_env.h"

namespace kestrova::core {
namespace {

using test::ScopedEnv;

// Two well-formed ids of 32 digits. The second is the first read backwards, so a swapped order
// shows, and both hold letters, which the upper-case row needs.
constexpr std::string_view id_a = "0123456789abcdef0123456789abcdef";
constexpr std::string_view id_b = "fedcba9876543210fedcba9876543210";

// Bound while the program's static objects are set up, so publisher_info must already work then.
const PublisherInfo& wargaming_row = publisher_info(Publisher::Wargaming);
const PublisherInfo& lesta_row = publisher_info(Publisher::Lesta);

// The match neither trims nor folds case, and whatever is not a known code gives "eu": " na" and
// "NA" both do.
TEST(Settings, RegionIsChosenByExactValue) {
    const struct {
        std::optional<std::string> value;
        std::string_view region;
    } cases[] = {
        {std::nullopt, "eu"}, {"na", "na"},  {"asia", "asia"}, {"eu", "eu"},   {"NA", "eu"},
        {" na", "eu"},        {"na ", "eu"}, {"", "eu"},       {"Asia", "eu"}, {"ru", "eu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(region_from(wargaming_row, c.value).code, c.region)
            << (c.value ? "\"" + *c.value + "\"" : "unset");
        const ScopedEnv region("KESTROVA_WG_REGION", c.value);
        EXPECT_EQ(current_region(wargaming_row).code, c.region) << (c.value ? *c.value : "unset");
        // a publisher with one service has nothing to choose
        EXPECT_EQ(&current_region(lesta_row), &lesta_row.regions.front());
    }
}

// Order and duplicates are kept, and one bad item refuses the whole list. Empty items are skipped
// but still counted: in a,,a0 the empty one is item 2, so the error names item 3.
TEST(Settings, ApplicationIdListsToleratePunctuationButNothingElse) {
    const std::string a(id_a), b(id_b);
    std::string upper_b = b;
    // Only a to f are shifted in practice; the digits of the id pass through as they are.
    std::ranges::transform(upper_b, upper_b.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    const struct {
        std::string csv;
        ApplicationIds ids;
    } cases[] = {
        {a, std::vector{a}},
        {a + "," + b + "," + a, std::vector{a, b, a}},
        {a + ", " + b, std::vector{a, b}},
        {"  " + a + "\t,\t" + b + "  ", std::vector{a, b}},
        {a + "\r\n, " + b + "\n", std::vector{a, b}}, // a list pasted from a file, as config.json may hold it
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
        // Comparing the whole expected value checks the ids or the exact error text, which begins
        // with the source name given here.
        EXPECT_EQ(parse_application_ids(c.csv, "VAR"), c.ids) << '"' << c.csv << '"';
    }
}

TEST(Settings, EnvironmentOverridesCompiledDefaults) {
    {
        const ScopedEnv unset("KESTROVA_WG_API_HOST_NA", std::nullopt);
        EXPECT_EQ(api_host(region_from(wargaming_row, "na")), KESTROVA_WG_API_HOST_NA);
    }
    {
        // An empty host variable counts as unset, unlike an empty tank database base, which is
        // kept.
        const ScopedEnv empty("KESTROVA_WG_API_HOST_NA", "");
        EXPECT_EQ(api_host(region_from(wargaming_row, "na")), KESTROVA_WG_API_HOST_NA);
    }
    // All four hosts are set at once with different paths, so reading another region's variable
    // would show.
    const ScopedEnv eu("KESTROVA_WG_API_HOST_EU", "http://127.0.0.1:1/eu");
    const ScopedEnv na("KESTROVA_WG_API_HOST_NA", "http://127.0.0.1:1/na");
    const ScopedEnv asia("KESTROVA_WG_API_HOST_ASIA", "http://127.0.0.1:1/asia");
    const ScopedEnv lesta("KESTROVA_LESTA_API_HOST", "http://127.0.0.1:1/lesta");
    EXPECT_EQ(api_host(region_from(wargaming_row, "eu")), "http://127.0.0.1:1/eu");
    EXPECT_EQ(api_host(region_from(wargaming_row, "na")), "http://127.0.0.1:1/na");
    EXPECT_EQ(api_host(region_from(wargaming_row, "asia")), "http://127.0.0.1:1/asia");
    EXPECT_EQ(api_host(current_region(lesta_row)), "http://127.0.0.1:1/lesta");
}

TEST(Settings, ApplicationIdsFromEnvironmentOrDefaults) {
    {
        // the build's list (empty unless the builder gave ids), whatever its length
        const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", std::nullopt);
        const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", "");
        // The expected result depends on the build: with no compiled-in ids an error tells which
        // variable to set, otherwise the result is that of parsing the compiled-in list.
        if (std::string_view(KESTROVA_WG_APPLICATION_IDS_CSV).empty()) {
            EXPECT_EQ(application_ids(wargaming_row).error(),
                      "no application id is set: set KESTROVA_WG_APPLICATION_IDS to "
                      "yours (32 hexadecimal digits; several separated by commas)");
        } else {
            EXPECT_EQ(application_ids(wargaming_row),
                      parse_application_ids(KESTROVA_WG_APPLICATION_IDS_CSV,
                                            "the compiled-in default of KESTROVA_WG_APPLICATION_IDS"));
        }
    }
    const ScopedEnv wg("KESTROVA_WG_APPLICATION_IDS", std::string(id_a) + "," + std::string(id_b));
    // One publisher's malformed list must not spoil the other's valid one.
    const ScopedEnv lesta("KESTROVA_LESTA_APPLICATION_IDS", "not-an-id");
    EXPECT_EQ(application_ids(wargaming_row),
              (std::vector<std::string>{std::string(id_a), std::string(id_b)}));
    EXPECT_EQ(
        application_ids(lesta_row),
        ApplicationIds(std::unexpected(
            "KESTROVA_LESTA_APPLICATION_IDS: item 1 is not an application id (32 hexadecimal digits)")));
}

// No trimming, no slash removed, and an empty value does not fall back to the default.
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
    // A high surrogate at the end and a low one without its high half: neither is valid UTF-16.
    const ScopedEnv region("KESTROVA_WG_REGION", std::wstring(L"na\xD800"));
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", std::wstring(L"http://x/\xDC00"));
#else
    // The byte ff never occurs in UTF-8, and c3 begins a two-byte sequence that is cut off here.
    const ScopedEnv region("KESTROVA_WG_REGION", "na\xff");
    const ScopedEnv base("KESTROVA_TANKS_DB_BASE", "http://x/\xc3");
#endif
    EXPECT_EQ(current_region(wargaming_row).code, "eu");
    EXPECT_EQ(tank_db_base(), KESTROVA_DEFAULT_TANK_DB_BASE);
}

} // namespace
} // namespace kestrova::core
