#pragma once

// The game's recording folders on disk: the active one in a replays folder (extra ones are
// removed) and whether a live recording is present.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "capture/recording_rules.h"

namespace kestrova {

// The recording folder of the battle in progress inside a replays folder; extra recording folders
// next to it are removed, keeping the one whose last write time is closest to now. Of two that both
// hold a live file (a removal failed), the one written last.
std::optional<std::filesystem::path>
find_active_recording_folder(const std::filesystem::path& replays_folder);

// Whether the game's live recording file is present for a file, a recording folder or a replays folder.
bool has_live_recording(const std::filesystem::path& path);

// The live recording of a recording folder (either name), or a file watched itself: whether it is
// there, and whether it holds the stream's header, which a battle is told by.
struct LiveFileState {
    bool present = false;
    bool has_header = false;
};
LiveFileState live_file_state(const std::filesystem::path& path);

// The same, but an empty path (an overlay started without a recording folder) counts as present.
bool has_live_recording_or_unset(const std::filesystem::path& path);

// The path of an existing file or folder spelled as the disk spells it (the case of every
// component); nothing when it cannot be opened. A path in another case names the same thing, but
// Wine then searches every folder on the way at each look-up.
std::optional<std::filesystem::path> as_spelled_on_disk(const std::filesystem::path& path);

// The path's status (following links) exists and is a directory; an unreadable status is no.
bool is_existing_directory(const std::filesystem::path& path);

// The path's last write time (following links) in ms since 1970-01-01 UTC, to the millisecond; 0
// when it cannot be read.
std::uint64_t last_write_time_ms(const std::filesystem::path& path);

// The system clock in ms since 1970-01-01 UTC; and a file time in the same units (0 before 1970).
std::uint64_t unix_time_ms();
std::uint64_t unix_time_ms(const FILETIME& time);

// The last path component in UTF-8, as the name rules compare it.
std::string folder_name_utf8(const std::filesystem::path& path);

// Where the system's reports of a monitored path's battles come from: a replays folder, with its
// subfolders; a recording folder, through the folder that holds it with its subfolders (a watch of
// the folder itself keeps its name alive after the game removes it, and the game makes the next
// battle's folder under the same name); a file, through its folder alone.
struct BattleWatchTarget {
    std::filesystem::path folder;
    bool subtree = false;
};
BattleWatchTarget battle_watch_target(const std::filesystem::path& path);

} // namespace kestrova
