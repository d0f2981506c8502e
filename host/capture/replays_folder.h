#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/recording_folder.h"
#include "startup/pipeline_context.h"

namespace kestrova {

// The game's replays folder for a client kind; empty when no candidate exists.
std::filesystem::path find_replays_folder(std::int32_t client_kind);

// Asks on the console until the user types an existing folder; never returns without one.
std::filesystem::path ask_replays_folder();

// Finds (or asks for) the replays folder, records the client kind, and sets the monitored folder to
// the active recording folder or, when there is none, to the replays folder.
void locate_replays_folder(std::int32_t client_kind, PipelineContext& context);

// Moves config.json and log.txt of earlier versions into the data folder. Never logs.
void migrate_legacy_files(const std::wstring& data_folder);

} // namespace kestrova
