#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {

// For config.json, then log.txt: when the data folder lacks it, moves it from the first legacy
// folder that has it (rename; a copy and delete when the rename fails). Errors are ignored and
// nothing is logged: this runs while the log's data folder is being resolved.
void move_legacy_files(const std::filesystem::path& data_folder,
                       const std::vector<std::filesystem::path>& legacy_folders);

// Moves config.json and log.txt of earlier versions (beside the program or in any client's replays
// folder) into the data folder. Never logs.
void migrate_legacy_files(const std::wstring& data_folder);

} // namespace kestrova
