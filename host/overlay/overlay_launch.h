#pragma once

// How the battle pipeline and the F2 hotkey start an overlay thread.

#include <cstdint>
#include <string>

namespace kestrova::overlay {

struct OverlayColumns {
    bool nickname = true;
    bool tank = true;
    bool battles = true;
    bool win_rate = true;
    bool average_damage = true;
    bool tank_statistics = true;
};

// The start parameters of one overlay thread; the thread keeps its own copy.
struct OverlayLaunch {
    std::wstring players_file;     // may be empty: a status-only overlay
    std::wstring recording_folder; // its live recording decides "in battle"; may be empty
    std::wstring settings_file;    // config.json; empty means config_path()
    std::wstring status_message;   // shown instead of the tables while not empty
    std::int32_t sort_mode = 1;    // 1..4
    std::int32_t nick_length = 24; // 3..24
    OverlayColumns columns;
};

// Replaces any running overlay thread by a new one on `launch`. Safe to call from the main thread
// and the battle monitor at once: at most one overlay thread remains.
void start_overlay(const OverlayLaunch& launch);

// Builds the launch record from the stored sort mode and nickname length and starts it.
void start_overlay_with_settings(const std::wstring& players_file, const std::wstring& monitored_folder);

} // namespace kestrova::overlay
