/*
 * Checks the shape of the start-up banner and that its rows never reach log.txt. The layout test
 * cuts the banner text into rows of equal length, the prefix test compares what the log computes
 * from that text with the banner's own row prefixes, and the last test prints and logs the rows
 * and then reads the log file back.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "console/banner.h"
#include "console/console.h"
#include "log/banner_filter.h"
#include "log/host_log.h"
#include "temp_data_folder.h"

namespace kestrova {
namespace {

TEST(Banner, SevenEqualRowsOfBlockLettersThenTwoBlankRows) {
    const std::wstring_view text = banner_text();
    ASSERT_EQ(text.size() % banner_rows, 0u);
    const std::size_t stride = text.size() / banner_rows;
    // The stride counts the closing CR LF, so it must exceed 2 for a row to have cells and for
    // stride - 2 below not to wrap around.
    ASSERT_GT(stride, 2u);
    for (std::size_t i = 0; i < banner_rows; ++i) {
        SCOPED_TRACE(i);
        const std::wstring_view row = text.substr(i * stride, stride);
        ASSERT_TRUE(row.ends_with(L"\r\n"));
        const std::wstring_view cells = row.substr(0, stride - 2);
        EXPECT_EQ(cells.find_first_not_of(L" \u2588"), std::wstring_view::npos);
        if (i < banner_lettered_rows) {
            EXPECT_NE(cells.find(L'\u2588'), std::wstring_view::npos);
        } else {
            EXPECT_EQ(cells.find_first_not_of(L' '), std::wstring_view::npos);
        }
    }
}

// The log finds the rows by their opening characters, computed from the banner it is handed.
TEST(Banner, LogFilterAgreesOnEveryLetteredRowsPrefix) {
    const BannerPrefixes prefixes = banner_prefixes(banner_text());
    for (std::size_t i = 0; i < banner_lettered_rows; ++i) {
        EXPECT_EQ(prefixes[i], banner_row_prefix(i)) << "row " << i;
        EXPECT_TRUE(begins_with_banner_row(banner_row(i), prefixes));
    }
}

TEST(Banner, PrintedRowsLoggedAfterwardsStayOutOfTheLogFile) {
    print_banner();
    for (std::size_t i = 0; i < banner_lettered_rows; ++i) {
        log_message(banner_row(i));
    }
    log_message(L"after the banner");

    std::ifstream file(test::log_file(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // Finding this later message proves that the log was written, so the missing block characters
    // below cannot come from an empty file.
    EXPECT_NE(bytes.find("after the banner"), std::string::npos);
    EXPECT_EQ(bytes.find(to_utf8(L"\u2588")), std::string::npos) << bytes;
}

} // namespace
} // namespace kestrova
