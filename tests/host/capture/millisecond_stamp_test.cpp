/*
 * Draws 2000 stamps in a tight loop, requires each to parse as a number strictly above the one
 * before, and checks that the last falls within plausible bounds for today's clock.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "capture/millisecond_stamp.h"

namespace kestrova {
namespace {

TEST(MillisecondStamp, SystemStampsStrictlyIncreaseIn1601Milliseconds) {
    std::uint64_t previous = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t stamp = std::stoull(millisecond_stamp());
        ASSERT_GT(stamp, previous);
        previous = stamp;
    }
    // milliseconds since 1601: after 2020 (13 254 192 000 000) and before 2100
    EXPECT_GT(previous, 13'254'192'000'000ull);
    EXPECT_LT(previous, 15'778'800'000'000ull);
}

} // namespace
} // namespace kestrova
