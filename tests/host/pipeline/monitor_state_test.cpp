#include <gtest/gtest.h>
#include <string>

#include "pipeline/monitor_state.h"

namespace kestrova {
namespace {

// Polls as a string: 'P' live file present, '.' absent. Returns the poll indexes that latched.
std::string latches(BattleLatch& latch, std::string_view polls) {
    std::string marks;
    for (const char poll : polls) {
        marks += latch.observe(poll == 'P') ? 'L' : ' ';
    }
    return marks;
}

TEST(BattleLatch, LatchesOnTheSecondPresentPollAndReleasesAfterSixAbsent) {
    struct Case {
        const char* polls;
        const char* latched_at;
        bool latched_after;
    };
    for (const Case& c : {
             Case{"PP", " L", true}, Case{"P.P.P.P.P.", "          ", false}, // flicker never triggers
             Case{"PP.....P", " L      ", true}, // five absent, then present: still the same battle
             Case{"PP.....PPP", " L        ", true},
             Case{"PP......", " L      ", false},    // six absent release it
             Case{"PP......PP", " L       L", true}, // ...and the next battle latches anew
             Case{"PPPPPPPPPP", " L        ", true}, // one battle, one start
         }) {
        BattleLatch latch;
        EXPECT_EQ(latches(latch, c.polls), c.latched_at) << c.polls;
        EXPECT_EQ(latch.latched(), c.latched_after) << c.polls;
    }
}

TEST(BattleLatch, StreaksRestartAndStayCapped) {
    BattleLatch latch;
    latches(latch, "PPP..");
    EXPECT_EQ(latch.present_streak(), 0);
    EXPECT_EQ(latch.absent_streak(), 2);
    for (int i = 0; i < BattleLatch::streak_cap + 10; ++i) {
        latch.observe(false);
    }
    EXPECT_EQ(latch.absent_streak(), BattleLatch::streak_cap);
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
    const std::string_view polls = "PPPPPPPP......PP";
    std::string captured;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        const bool armed = i >= 4; // F1 succeeded during the first battle, after it was latched
        const bool capture = claim_automatic_capture(latch.observe(polls[i] == 'P'), armed, busy);
        captured += capture ? 'C' : ' ';
        busy.store(0);
    }
    EXPECT_EQ(captured, "               C"); // only the second battle
}

} // namespace
} // namespace kestrova
