#pragma once

// Whether the battle is on, and the overlay's reaction when it ends: six 500 ms ticks without the
// live recording (about 3 s, so a brief gap while the game swaps files does not count) end it once.

#include <string>

namespace kestrova::overlay {

// An empty folder counts as "on" (an overlay without a recording to follow); otherwise the live
// recording test of the recording folder, replays folder or file decides.
bool has_live_recording_or_unset(const std::wstring& recording_folder);

inline constexpr int battle_end_ticks = 6;

class BattleEndCheck {
public:
    enum class Outcome {
        unchanged,   // nothing happened: repaint only when the data is dirty
        battle_ended // delete the players file, empty the rows and repaint
    };

    Outcome tick(bool battle_on) noexcept;
    [[nodiscard]] bool in_battle() const noexcept { return in_battle_; }

private:
    bool in_battle_ = true;
    int ticks_out_of_battle_ = 0;
    bool handled_ = false;
};

} // namespace kestrova::overlay
