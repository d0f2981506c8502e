#pragma once

// What an overlay thread is started with (OverlayThread::start).

#include <cstdint>
#include <optional>
#include <string>

#include "settings/setting_rules.h"

namespace kestrova::overlay {

// The start parameters of one overlay thread; the thread keeps its own copy.
struct OverlayLaunch {
    std::wstring players_file;     // may be empty: a status-only overlay
    std::wstring recording_folder; // its live recording decides "in battle"; may be empty
    std::wstring settings_file;    // config.json; empty means config_path()
    std::wstring status_message;   // shown instead of the tables while not empty
    SortMode sort_mode = SortMode::client;
    std::int32_t nick_length = 24; // 3..24
    ColumnSet columns = columns_of(DisplayFields{});
    // the allies' win chance in percent as the pipeline worked it out from players_file; nothing
    // when it could not
    std::optional<double> allies_win_chance;
    std::wstring session_line; // the session so far; empty before its first result
};

// The launch record of an overlay on `players_file`, with the stored sort mode and nickname length.
OverlayLaunch launch_with_settings(const std::wstring& players_file, const std::wstring& monitored_folder);

} // namespace kestrova::overlay
