/*
 * Turns a yes or no per tick into a single battle-ended event, by counting the ticks in a row
 * without a battle.
 */
#include "overlay/battle_state.h"

#include <windows.h>

#include <filesystem>

#include "capture/recording_folder.h"

namespace kestrova::overlay {

bool has_live_recording_or_unset(const std::wstring& recording_folder) {
    return recording_folder.empty() || has_live_recording(std::filesystem::path(recording_folder));
}

BattleEndCheck::Outcome BattleEndCheck::tick(bool battle_on) noexcept {
    ticks_out_of_battle_ = battle_on ? 0 : ticks_out_of_battle_ + 1;
    const bool was_in_battle = in_battle_;
    // Since in_battle_ starts true, an overlay that never sees a battle also reports one end, on
    // its sixth tick.
    in_battle_ = ticks_out_of_battle_ < battle_end_ticks;
    if (was_in_battle && !in_battle_ && !handled_) {
        handled_ = true;
        return Outcome::battle_ended;
    }
    if (in_battle_) {
        handled_ = false;
    }
    return Outcome::unchanged;
}

} // namespace kestrova::overlay
