#pragma once

// Whether the battle is on, and the overlay's reaction when it ends: 3 s without the live recording
// (so a brief gap while the game swaps files does not count) end it once.

#include <chrono>
#include <optional>
#include <string>

namespace kestrova::overlay {

// An empty folder counts as "on" (an overlay without a recording to follow); otherwise the live
// recording test of the recording folder, replays folder or file decides.
bool has_live_recording_or_unset(const std::wstring& recording_folder);

class BattleEndCheck {
public:
    using Clock = std::chrono::steady_clock;
    // from the first look without the live recording: six of the overlay's first 500 ms ticks
    static constexpr std::chrono::milliseconds end_after{3000};

    enum class Outcome {
        unchanged,   // nothing happened
        battle_ended // delete the players file, empty the rows and repaint
    };

    Outcome observe(Clock::time_point now, bool battle_on) noexcept;
    [[nodiscard]] bool in_battle() const noexcept { return in_battle_; }
    // When a look would end the battle, while the recording is missing and the end not yet handled.
    [[nodiscard]] std::optional<Clock::time_point> end_due() const noexcept;

private:
    bool in_battle_ = true;
    std::optional<Clock::time_point> off_since_;
    bool handled_ = false;
};

} // namespace kestrova::overlay
