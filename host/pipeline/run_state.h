#pragma once

// The state of one Run that the F1 capture, the battle monitor and the F2 hotkey share. Start-up
// creates it and hands it to the hotkey handlers and the monitor; it outlives both.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "overlay/overlay_thread.h"
#include "pipeline/session_page_writer.h"
#include "pipeline/session_tracker.h"
#include "pipeline/tank_pass_thread.h"

namespace kestrova::pipeline {

class RunState {
public:
    RunState();

    // The one overlay thread of the Run.
    overlay::OverlayThread overlay;

    // The win chance's k, fitted once per Run when it starts.
    std::atomic<double> win_chance_k{1.0};

    // session.html in the data folder, rewritten at the session's first battle and with each result.
    SessionPageWriter session_page;

    // The player's session: each recorded battle's result once it ends, and the figures so far.
    SessionTracker session;

    // true once an F1 capture produced a players file with statistics; never reset.
    std::atomic<bool> auto_capture_armed{false};

    // 1 while the battle monitor runs an automatic capture; taken with a compare-and-swap from 0.
    std::atomic<int> monitor_capture_busy{0};

    // Held while a capture publishes its result (work-folder tidy-up, last players file, overlay
    // restart) or replaces its players file by a more complete one, so that an F1 capture and an
    // automatic one that finish together take turns instead of undoing each other.
    std::mutex publish_mutex;

    // F1 and automatic captures running now; while there are others, a tidy-up leaves their copies alone.
    std::atomic<int> captures_running{0};

    // Captures published so far: a capture that fails can tell whether another one has shown its
    // players since it started.
    std::atomic<std::uint64_t> captures_published{0};

    // The players file of the latest successful capture, if any.
    [[nodiscard]] std::optional<std::wstring> last_players_file() const;
    void set_last_players_file(const std::wstring& path);

private:
    mutable std::mutex last_players_mutex_;
    std::optional<std::wstring> last_players_file_;

public:
    // Where the captures hand their players files for the tank statistics pass (capture_steps.h),
    // which runs for the last players file only. A pass starts once the overlay shows the career rows
    // (or after a second without them): its requests go through the same network and, under Wine, the
    // same server as the first paint. Last: a running pass uses the members above until it ends.
    TankPassThread tank_pass;
};

// The players file ("players_*.json", case-insensitive) in `folder` with the latest write time.
std::optional<std::wstring> find_newest_players_file(const std::wstring& folder);

} // namespace kestrova::pipeline
