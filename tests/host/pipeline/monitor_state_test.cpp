#include <gtest/gtest.h>
#include <string>

#include "pipeline/monitor_state.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

// Looks as a string, one every `period`: 'H' the live file with its header, 'h' without it yet,
// 'B' another recording folder's file with its header, '.' no live file. Gives the looks that
// latched a new battle ('L').
std::string latches(BattleLatch& latch, std::string_view looks, std::chrono::milliseconds period) {
    const BattleLatch::Clock::time_point start{};
    std::string marks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const char c = looks[i];
        const LiveLook look{c != '.', c == 'H' || c == 'B', c == 'B' ? "recording_b" : "recording_a"};
        marks += latch.observe(start + period * static_cast<int>(i), look) ? 'L' : ' ';
    }
    return marks;
}

// The same battle gives one start however often the folder is looked at: the release is a time,
// so a monitor that looks every 300 ms and one that looks every 100 ms agree.
TEST(BattleLatch, LatchesOnTheHeaderAndReleasesOnceTheFileIsGoneFor1500Ms) {
    struct Case {
        std::string looks;
        std::chrono::milliseconds period;
        std::string latched_at;
        bool latched_after;
    };
    for (const Case& c : {
             Case{"H", 300ms, "L", true},
             Case{"hhhH", 300ms, "   L", true}, // the file is there before its header: not yet a battle
             Case{"hhhh", 300ms, "    ", false},
             Case{"H.....H", 300ms, "L      ", true},   // five looks without it: the same battle
             Case{"H......", 300ms, "L      ", false},  // six: released
             Case{"H......H", 300ms, "L      L", true}, // ...and the next battle latches anew
             Case{"H" + std::string(15, '.') + "H", 100ms, "L" + std::string(16, ' '), true}, // 1.4 s gone
             Case{"H" + std::string(16, '.') + "H", 100ms, "L" + std::string(16, ' ') + "L", true}, // 1.5 s
             Case{"H..h.H", 300ms, "L     ", true}, // re-created within the battle: a file resets the gap
             Case{"HHHHHHHH", 300ms, "L       ", true},
             Case{"HHBBH", 300ms, "L L L", true}, // another recording folder comes live: a newer battle
             Case{"HHhhB", 300ms, "L   L", true},
         }) {
        BattleLatch latch;
        EXPECT_EQ(latches(latch, c.looks, c.period), c.latched_at) << c.looks;
        EXPECT_EQ(latch.latched(), c.latched_after) << c.looks;
    }
}

TEST(BattleLatch, AReleaseIsDueOnlyWhileLatchedAndTheFileIsMissing) {
    BattleLatch latch;
    const BattleLatch::Clock::time_point start{};
    EXPECT_FALSE(latch.observe(start, {}));
    EXPECT_FALSE(latch.release_due().has_value()); // nothing latched
    EXPECT_TRUE(latch.observe(start + 1s, {true, true, "recording_a"}));
    EXPECT_FALSE(latch.release_due().has_value()); // the file is there
    latch.observe(start + 2s, {});
    latch.observe(start + 3s, {});
    ASSERT_TRUE(latch.release_due().has_value());
    EXPECT_EQ(*latch.release_due(), start + 2s + BattleLatch::release_after);
}

TEST(AutomaticCapture, RunsOnlyForANewBattleWhenArmedAndNotBusy) {
    std::atomic<int> busy{0};
    EXPECT_FALSE(claim_automatic_capture(true, false, busy)); // latched while unarmed
    EXPECT_FALSE(claim_automatic_capture(false, true, busy)); // nothing new
    EXPECT_EQ(busy.load(), 0);
    EXPECT_TRUE(claim_automatic_capture(true, true, busy));
    EXPECT_EQ(busy.load(), 1);
    EXPECT_FALSE(claim_automatic_capture(true, true, busy)); // a capture still runs: skipped
}

TEST(AutomaticCapture, ABattleLatchedWhileUnarmedIsNotCapturedOnceArmed) {
    BattleLatch latch;
    std::atomic<int> busy{0};
    const std::string_view looks = "HHHHHHHH......HH";
    const BattleLatch::Clock::time_point start{};
    std::string captured;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const bool armed = i >= 4; // F1 succeeded during the first battle, after it was latched
        const LiveLook look{looks[i] == 'H', looks[i] == 'H', "recording_a"};
        const bool capture =
            claim_automatic_capture(latch.observe(start + 300ms * static_cast<int>(i), look), armed, busy);
        captured += capture ? 'C' : ' ';
        busy.store(0);
    }
    EXPECT_EQ(captured, "              C "); // only the second battle
}

} // namespace
} // namespace kestrova
