#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/client_kind.h"
#include "capture/recording_folder.h"

namespace kestrova {

// The game's replays folder for a client kind; empty when no candidate exists.
std::filesystem::path find_replays_folder(ClientKind client_kind);

// find_replays_folder with the search logged.
std::filesystem::path locate_replays_folder(ClientKind client_kind);

// The folder to monitor in a replays folder: its active recording folder or, when there is none,
// the replays folder itself; logs which.
std::filesystem::path folder_to_monitor(const std::filesystem::path& replays_folder);

// Moves config.json and log.txt of earlier versions into the data folder. Never logs.
void migrate_legacy_files(const std::wstring& data_folder);

} // namespace kestrova
