/*
 * Decides from timed looks when a battle begins and ends, and whether its automatic capture may
 * run. The caller passes in the time, so nothing here reads a clock.
 */
#include "pipeline/monitor_state.h"

namespace kestrova {

bool BattleLatch::observe(Clock::time_point now, const LiveLook& look) {
    if (!look.present) {
        if (!absent_since_) {
            absent_since_ = now;
        }
        // With the first missing look at 0 ms, a look at 1499 ms keeps the latch and one at 1500
        // ms releases it.
        if (latched_ && now - *absent_since_ >= release_after) {
            latched_ = false;
            battle_folder_.clear();
        }
        return false;
    }
    absent_since_.reset();
    if (!look.has_header || (latched_ && look.folder == battle_folder_)) {
        return false;
    }
    latched_ = true;
    battle_folder_ = look.folder;
    return true;
}

std::optional<BattleLatch::Clock::time_point> BattleLatch::release_due() const {
    if (!latched_ || !absent_since_) {
        return std::nullopt;
    }
    return *absent_since_ + release_after;
}

bool claim_automatic_capture(bool newly_latched, bool armed, std::atomic<int>& busy) noexcept {
    if (!newly_latched || !armed) {
        return false;
    }
    int expected = 0;
    // Testing and setting in one atomic step lets only one of two simultaneous callers win.
    return busy.compare_exchange_strong(expected, 1);
}

} // namespace kestrova
