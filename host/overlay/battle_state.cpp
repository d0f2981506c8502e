/*
 * Turns repeated looks at the live recording into one end-of-battle signal: observe() times the
 * gap since the recording went missing, and a look that finds it again clears the gap and arms the
 * signal for the next end.
 */
#include "overlay/battle_state.h"

#include <windows.h>

#include <filesystem>

#include "capture/recording_folder.h"

namespace kestrova::overlay {

bool has_live_recording_or_unset(const std::wstring& recording_folder) {
    return recording_folder.empty() || has_live_recording(std::filesystem::path(recording_folder));
}

BattleEndCheck::Outcome BattleEndCheck::observe(Clock::time_point now, bool battle_on) noexcept {
    if (battle_on) {
        off_since_.reset();
        in_battle_ = true;
        handled_ = false;
        return Outcome::unchanged;
    }
    // Later looks must not move this start: off since 10.0 s, a look at 12.9 s changes nothing and
    // one at 13.0 s ends the battle.
    if (!off_since_) {
        off_since_ = now;
    }
    const bool was_in_battle = in_battle_;
    in_battle_ = now - *off_since_ < end_after;
    if (was_in_battle && !in_battle_ && !handled_) {
        handled_ = true;
        return Outcome::battle_ended;
    }
    return Outcome::unchanged;
}

std::optional<BattleEndCheck::Clock::time_point> BattleEndCheck::end_due() const noexcept {
    if (!off_since_ || handled_) {
        return std::nullopt;
    }
    return *off_since_ + end_after;
}

} // namespace kestrova::overlay
