#pragma once

#include <filesystem>

#include "capture/client_kind.h"
#include "capture/replays_candidates.h"

namespace kestrova {

// Where this system's user keeps things: the user name, the environment and the Documents folder.
ReplaysSearchPlaces system_search_places();

// The game's replays folder for a client kind; empty when no candidate exists.
std::filesystem::path find_replays_folder(ClientKind client_kind);

// find_replays_folder with the search logged.
std::filesystem::path locate_replays_folder(ClientKind client_kind);

// The folder to monitor in a replays folder: its active recording folder or, when there is none,
// the replays folder itself; logs which.
std::filesystem::path folder_to_monitor(const std::filesystem::path& replays_folder);

} // namespace kestrova
