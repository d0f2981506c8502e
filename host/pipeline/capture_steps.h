#pragma once

// The steps the F1 capture and the battle monitor share: which folder holds the battle, the
// players file name, the export through the core, and the tidy-up after a success.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "capture/client_kind.h"
#include "overlay/overlay_thread.h"

namespace kestrova {

struct WatchedFolder {
    std::filesystem::path folder;
    bool looked_up =
        false;          // the monitored folder is a replays folder: its active recording folder was sought
    bool found = false; // ...and found
};

// A monitored replays folder resolves to its active recording folder when it has one; a recording
// folder, or anything that is not a directory, is watched itself.
WatchedFolder resolve_watched_folder(const std::filesystem::path& monitored_folder);

// work folder \ "players_<stamp>.json".
std::wstring players_file_path(const std::wstring& work_folder);

// Exports the copy through the core for the client's publisher; true only for a result of 0.
// Empty paths fail without calling the core.
bool export_recording(const std::wstring& copy, const std::wstring& players_file, ClientKind client_kind);

// The players file text is an array with at least one object holding "battles", "win_rate" or
// "avg_damage" as a number.
bool has_statistics(std::string_view players_json);

// After a successful export: the copy goes, then every other players file, leftover temporary
// copies and all recording copies. Failures are ignored.
void tidy_work_folder(const std::wstring& work_folder, const std::wstring& players_file,
                      const std::filesystem::path& copy);

// The core's second pass over the players file the overlay already shows: the statistics in each
// player's tank. The overlay's watcher picks up the completed file; a failure (logged by the core)
// leaves the career file shown. It takes a few requests per player: the captures run it through
// RunState::tank_pass.
void add_tank_statistics(const std::wstring& players_file, ClientKind client_kind);

// Replaces the overlay by one on the new players file; F2 waits meanwhile.
void restart_overlay(overlay::OverlayThread& overlay, const std::wstring& players_file,
                     const std::filesystem::path& recording_folder);

// Replaces the overlay by one that shows only "Failed to fetch players" for the folder.
void show_fetch_failed_overlay(overlay::OverlayThread& overlay,
                               const std::filesystem::path& recording_folder);

} // namespace kestrova
