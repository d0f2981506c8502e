#pragma once

// Names of the files the pipeline leaves in the work folder, over a file name in UTF-8; ASCII
// letters compare case-insensitively.

#include <string_view>

namespace kestrova {

bool is_players_file_name(std::string_view name);   // "players_*.json"
bool is_temporary_copy_name(std::string_view name); // "*.wotreplay.tmp"
bool is_recording_copy_name(std::string_view name); // "data_*.wotreplay"

} // namespace kestrova
