#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "capture/millisecond_stamp.h"
#include "capture/recording_rules.h"

namespace kestrova {
namespace {

struct NameCase {
    std::string name;
    bool recording;
};

TEST(RecordingFolderName, FollowsTheThreeRulesInUtf8Bytes) {
    const std::string cyrillic_two = "\xD0\xAF\xD0\xAF"; // two letters, four bytes
    const std::vector<NameCase> cases{
        {"recording_ab.wotbreplay", true},            // rule B, 23 bytes
        {"recording_a.wotbreplay", true},             // rule B, exactly 22
        {"recording_.wotbreplay", false},             // 21 bytes
        {"recording_x.tbreplay", true},               // rule C, 20 bytes
        {"recording_.tbreplay", false},               // 19 bytes
        {"recording___nick__.wotbreplay.part", true}, // rule A: need not end with the suffix
        {"recording___n__.wotbreplay", true},         // rule A, exactly 26
        {"recording___n__.wotbrepla", false},         // no "__.wotbreplay"
        {"Recording_nick.wotbreplay", false},         // case-sensitive
        {"recording_nick.WOTBREPLAY", false},
        {"recording_nick.wotbreplay.old", false},            // B needs the suffix at the end
        {"recording_" + cyrillic_two + ".wotbreplay", true}, // 25 bytes, 23 characters
        {"recording_" + cyrillic_two + ".tbreplay", true},
        {"replays", false},
        {"", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(is_recording_folder_name(c.name), c.recording) << c.name;
    }
}

TEST(RecordingFolderCleanup, KeepsTheTimeClosestToNowAndTheEarlierOnATie) {
    const std::uint64_t now = 10'000;
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{1'000, 9'000, 12'000}, now), 1u);
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{10'500, 9'500}, now), 0u); // tie: the first
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{0, 10'600, 9'500}, now), 2u);
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{7}, now), 0u);
}

TEST(MillisecondStamp, NeverRepeatsOrGoesBack) {
    EXPECT_EQ(next_stamp(100, 250), 250u);
    EXPECT_EQ(next_stamp(250, 250), 251u); // same millisecond
    EXPECT_EQ(next_stamp(251, 200), 252u); // the clock went back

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
