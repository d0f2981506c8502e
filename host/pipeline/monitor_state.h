#pragma once

// The battle monitor's decisions over its polls, apart from the thread, its sleeps and the disk.

#include <atomic>
#include <cstdint>

namespace kestrova {

// Turns the poll results (live file present or not) into "a new battle has started": the file
// must be seen in two consecutive polls, and once latched a battle stays latched until the file
// has been missing for six polls in a row, so one battle gives one start.
class BattleLatch {
public:
    static constexpr std::int32_t streak_cap = 1'000'000;
    static constexpr std::int32_t polls_to_latch = 2;
    static constexpr std::int32_t polls_to_release = 6;

    // One poll; true when it latches a new battle.
    bool observe(bool live_file_present) noexcept;

    [[nodiscard]] bool latched() const noexcept { return latched_; }
    [[nodiscard]] std::int32_t present_streak() const noexcept { return present_; }
    [[nodiscard]] std::int32_t absent_streak() const noexcept { return absent_; }

private:
    std::int32_t present_ = 0;
    std::int32_t absent_ = 0;
    bool latched_ = false;
};

// Whether a newly latched battle is captured now: only when armed, and only when no automatic
// capture runs (the busy flag is taken from 0 to 1; the caller gives it back). A battle that is
// skipped here is not captured later.
bool claim_automatic_capture(bool newly_latched, bool armed, std::atomic<int>& busy) noexcept;

} // namespace kestrova
