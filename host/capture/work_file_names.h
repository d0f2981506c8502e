#pragma once

// Names of the files the pipeline leaves in the work folder, over a file name in UTF-8; ASCII
// letters compare case-insensitively.

#include <string_view>

namespace kestrova {

bool is_players_file_name(std::string_view name);   // "players_*.json"
bool is_temporary_copy_name(std::string_view name); // "*.wotreplay.tmp"
bool is_recording_copy_name(std::string_view name); // "data_*.wotreplay"
// "players_*.json.<hex digits>.tmp": a players file being written, or left by a write that was cut off
bool is_temporary_players_name(std::string_view name);
// Whether `temporary` is a temporary file of the players file named `players` (either spelling).
bool is_temporary_of(std::string_view temporary, std::string_view players);

} // namespace kestrova
