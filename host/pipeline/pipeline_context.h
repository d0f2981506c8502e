#pragma once

#include <cstdint>
#include <string>

#include "capture/client_kind.h"
#include "settings/setting_rules.h"

namespace kestrova {

// The record of a Run. Start-up builds it, the menus fill it, and the hotkey handlers and the battle
// monitor each take their own copy when the hotkey loop starts.
struct PipelineContext {
    std::wstring monitored_folder; // active recording folder, else the replays folder; empty until Run
    std::wstring work_folder;      // the data folder
    ClientKind client_kind = ClientKind::steam_or_wargaming;
    SortMode sort_mode = SortMode::client; // as stored in "sort_mode"
};

} // namespace kestrova
