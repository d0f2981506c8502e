#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova {

// Whether a folder name (UTF-8, last path component) has the form of a recording folder.
bool is_recording_folder_name(std::string_view name);

// The recording folder of the battle in progress inside a replays folder; extra recording folders
// next to it are removed.
std::optional<std::filesystem::path>
find_active_recording_folder(const std::filesystem::path& replays_folder);

// Whether the game's live recording file is present for a file, a recording folder or a replays folder.
bool has_live_recording(const std::filesystem::path& path);

} // namespace kestrova
