#include "capture/recording_folder.h"

namespace kestrova {

// Interim: recording folder tracking is not built yet. Until it is, no folder counts as a recording
// folder and no live recording is seen, so Run monitors the replays folder itself. Missing: the
// three name rules, the pick of the newest recording folder with removal of the others, and the
// live file test.

bool is_recording_folder_name(std::string_view /*name*/) {
    return false;
}

std::optional<std::filesystem::path>
find_active_recording_folder(const std::filesystem::path& /*replays_folder*/) {
    return std::nullopt;
}

bool has_live_recording(const std::filesystem::path& /*path*/) {
    return false;
}

} // namespace kestrova
