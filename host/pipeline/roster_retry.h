#pragma once

// A capture taken early in a battle, while the game is still writing the roster, exports what it
// has: accounts without nicknames, or no records at all. The capture then tries again.

#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/client_kind.h"
#include "overlay/stop_signal.h"
#include "pipeline/run_state.h"

namespace kestrova {

struct PublishedCapture {
    std::wstring work_folder;
    ClientKind client_kind;
    std::filesystem::path recording_folder; // the folder the live file is copied from
    std::wstring players_file;              // published by publish_capture
    std::int64_t battle_id = 0;             // its row in the battle history, 0 when none
};

// While the published players file lacks part of the roster (a record without a nickname, or fewer
// than two teams) and the live file is there, copies and exports again every 700 ms for up to 15 s;
// an export with more complete records takes the players file's place, and the overlay's watcher
// shows its rows. Stops when the roster is whole, the battle ends, a later capture publishes or
// `stop` (when given) is requested. The log says how many exports it took. Returns that number (1
// when the first was whole). A fuller roster's battle becomes `capture`'s battle and the session's.
int complete_roster(pipeline::RunState& state, PublishedCapture& capture, overlay::StopSignal* stop);

} // namespace kestrova
