/*
 * Counts the polls in a row with and without the live file and turns them into one start per
 * battle, which may then claim the automatic capture.
 */
#include "pipeline/monitor_state.h"

#include <algorithm>

namespace kestrova {

bool BattleLatch::observe(bool live_file_present) noexcept {
    if (live_file_present) {
        present_ = std::min(present_ + 1, streak_cap);
        absent_ = 0;
    } else {
        absent_ = std::min(absent_ + 1, streak_cap);
        present_ = 0;
    }
    if (latched_) {
        // With absent_ at 5 the latch holds; the sixth missing poll makes 6 < 6 false and releases
        // it.
        latched_ = absent_ < polls_to_release;
        return false;
    }
    if (present_ >= polls_to_latch) {
        latched_ = true;
        return true;
    }
    return false;
}

bool claim_automatic_capture(bool newly_latched, bool armed, std::atomic<int>& busy) noexcept {
    if (!newly_latched || !armed) {
        return false;
    }
    int expected = 0;
    return busy.compare_exchange_strong(expected, 1);
}

} // namespace kestrova
