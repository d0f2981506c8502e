#pragma once

// The battle monitor's decisions over its looks at the folder, apart from the thread, its waits and
// the disk.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

namespace kestrova {

// What one look at the watched folder found: the live file, whether it holds its header yet, and
// the recording folder it is in (the battle it belongs to).
struct LiveLook {
    bool present = false;
    bool has_header = false;
    std::filesystem::path folder;
};

// Turns looks at the live file into "a new battle has started": a battle starts once its live file
// is seen with its header, however often it is looked at; it stays latched until the file has been
// missing for `release_after` (a brief gap while the game re-creates its file is the same battle).
// A live file in another recording folder while latched is a newer battle, which starts at once.
class BattleLatch {
public:
    using Clock = std::chrono::steady_clock;
    // from the first look without the file: six looks of 300 ms without it, as the monitor first
    // counted them (the file went some time in the 300 ms before the first)
    static constexpr std::chrono::milliseconds release_after{1500};

    // One look at `now`; true when it latches a new battle.
    bool observe(Clock::time_point now, const LiveLook& look);

    [[nodiscard]] bool latched() const noexcept { return latched_; }
    [[nodiscard]] bool latched_on(const std::filesystem::path& folder) const {
        return latched_ && folder == battle_folder_;
    }
    // When a look would release the latch, while the file is missing and the latch held.
    [[nodiscard]] std::optional<Clock::time_point> release_due() const;

private:
    bool latched_ = false;
    std::filesystem::path battle_folder_;
    std::optional<Clock::time_point> absent_since_;
};

// Whether a newly latched battle is captured now: only when armed, and only when no automatic
// capture runs (the busy flag is taken from 0 to 1; the caller gives it back). A battle that is
// skipped here is not captured later.
bool claim_automatic_capture(bool newly_latched, bool armed, std::atomic<int>& busy) noexcept;

} // namespace kestrova
