/*
 * Loads the icons from the test program's own resources and checks, through the log and the
 * returned handles, what was found, then draws one into a bitmap in memory and inspects a pixel.
 * ensure_icons() has to run before an icon is asked for, and both tests call it themselves.
 */
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "overlay/icons.h"
#include "settings/settings.h"
#include "test_data_folder.h"
#include "win32/handles.h"

namespace kestrova::overlay {
namespace {

// A log that cannot be read counts as empty, so the expected counts then fail instead of the read.
std::string log_text() {
    return read_whole_file((test::process_data_folder() / L"log.txt").wstring()).value_or("");
}

// Counts matches that do not overlap, since the search resumes after the whole match. The line
// must not be empty, or the position would never advance.
std::size_t count(const std::string& text, std::string_view line) {
    std::size_t found = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) {
        ++found;
    }
    return found;
}

// This program carries every icon but the two-mark one (resource 212).
TEST(Icons, AMissingPictureIsReportedOnceAndTheOthersLoad) {
    // Repeated calls stand for repeated paints; the counts below would be multiples of four if
    // each call loaded or reported again.
    for (int paint = 0; paint < 4; ++paint) {
        ensure_icons();
    }
    const std::string log = log_text();
    EXPECT_EQ(count(log, "GDI+ started for PNG icons"), 1U);
    EXPECT_EQ(count(log, "Loaded squad icon from resource"), 3U);
    EXPECT_EQ(count(log, "Loaded gunmark icon from resource"), 2U);
    EXPECT_EQ(count(log, "Gunmark icon resource not found"), 1U);
    EXPECT_EQ(count(log, "Platoon icons loaded: 3/3"), 1U);
    EXPECT_EQ(count(log, "Gunmark icons loaded: partial; missing one or more PNGs"), 1U);

    for (int number = 1; number <= 3; ++number) {
        EXPECT_NE(platoon_icon(number), nullptr) << number;
    }
    EXPECT_EQ(platoon_icon(0), nullptr);
    EXPECT_EQ(platoon_icon(4), nullptr);
    EXPECT_NE(gunmark_icon(1), nullptr);
    EXPECT_EQ(gunmark_icon(2), nullptr);
    EXPECT_EQ(gunmark_icon(0), nullptr);
    // five marks show the three-bar picture
    EXPECT_EQ(gunmark_icon(5), gunmark_icon(3));
    EXPECT_NE(gunmark_icon(3), nullptr);
}

TEST(Icons, DrawsTheDecodedPictureScaled) {
    ensure_icons();
    const win32::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the pixel at column x and row y is at y *
    // 36 + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 36, -28, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const win32::UniqueBitmap bitmap(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap && bits != nullptr);
    // Declared after the bitmap and the context, so its destructor runs before theirs.
    const win32::SelectionGuard selected(dc.get(), bitmap.get());
    // The dark fill fails the red and green checks below, so they pass only if the icon was really
    // drawn.
    std::fill_n(static_cast<std::uint32_t*>(bits), 36 * 28, 0x202020U);
    ASSERT_TRUE(draw_icon(dc.get(), gunmark_icon(3), 0, 0, 36, 28));
    ::GdiFlush();
    // the first bar's middle is lit yellow (0xRRGGBB in a DIB: FF C8 3A)
    const auto pixel = static_cast<std::uint32_t*>(bits)[14 * 36 + 7];
    // Limits rather than exact values leave room for the blending that scaling brings.
    EXPECT_GT((pixel >> 16) & 0xFF, 0xE0U) << std::hex << pixel;
    EXPECT_GT((pixel >> 8) & 0xFF, 0xA0U) << std::hex << pixel;
    EXPECT_LT(pixel & 0xFF, 0x80U) << std::hex << pixel;
    EXPECT_FALSE(draw_icon(dc.get(), gunmark_icon(2), 0, 0, 36, 28));
}

} // namespace
} // namespace kestrova::overlay
