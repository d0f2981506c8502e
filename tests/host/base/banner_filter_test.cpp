#include <gtest/gtest.h>

#include "banner_fixture.h"
#include "console/banner.h"
#include "log/banner_filter.h"

namespace {

using kestrova::test::banner_rows;

TEST(BannerFilter, PrefixesCoverTheFirstThreeLetters) {
    const kestrova::BannerPrefixes prefixes = kestrova::banner_prefixes(kestrova::test::banner_text());
    // three letters and the two blank columns between them are 12 columns; rows two to five also
    // take the blank column after the third letter
    EXPECT_EQ(prefixes[0], banner_rows[0].substr(0, 12));
    for (std::size_t r = 1; r < 5; ++r) {
        EXPECT_EQ(prefixes[r], banner_rows[r].substr(0, 13)) << "row " << r + 1;
    }
}

// The console draws the real banner; its rows must be the ones the log recognises.
TEST(BannerFilter, AgreesWithTheStartUpBanner) {
    const kestrova::BannerPrefixes prefixes = kestrova::banner_prefixes(kestrova::banner_text());
    for (std::size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(prefixes[r], kestrova::banner_row_prefix(r)) << "row " << r + 1;
        EXPECT_TRUE(kestrova::begins_with_banner_row(kestrova::banner_row(r), prefixes));
    }
    EXPECT_EQ(prefixes[0].size(), 24u);
    EXPECT_EQ(prefixes[1].size(), 25u);
}

TEST(BannerFilter, MatchesOnlyAtTheStart) {
    const kestrova::BannerPrefixes prefixes = kestrova::banner_prefixes(kestrova::test::banner_text());
    const struct {
        std::wstring text;
        bool banner;
    } cases[] = {
        {banner_rows[0], true},
        {banner_rows[2], true},
        {banner_rows[4].substr(0, 13) + L" anything", true},
        {L" " + banner_rows[2], false},
        {banner_rows[1].substr(0, 12), false}, // shorter than its prefix
        {L"Initializing tank databases...", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::begins_with_banner_row(c.text, prefixes), c.banner)
            << '[' << c.text.size() << ']';
    }
}

TEST(BannerFilter, MalformedBannerFiltersNothing) {
    const std::wstring uneven = L"██ █\r\n█\r\n██ █\r\n██ █\r\n██ █\r\n";
    const std::wstring no_line_ends = banner_rows[0] + banner_rows[1];
    for (const std::wstring& banner : {uneven, no_line_ends, std::wstring()}) {
        const kestrova::BannerPrefixes prefixes = kestrova::banner_prefixes(banner);
        for (const std::wstring& prefix : prefixes) {
            EXPECT_TRUE(prefix.empty());
        }
        EXPECT_FALSE(kestrova::begins_with_banner_row(banner_rows[0], prefixes));
    }
}

} // namespace
