/*
 * Combines the two given paths with stored settings; columns and status message keep their
 * defaults, and the display settles its columns from config.json when it loads.
 */
#include "overlay/overlay_launch.h"

#include "settings/settings.h"

namespace kestrova::overlay {

OverlayLaunch launch_with_settings(const std::wstring& players_file, const std::wstring& monitored_folder) {
    const OverlaySettings settings = read_overlay_settings();
    OverlayLaunch launch;
    launch.players_file = players_file;
    launch.recording_folder = monitored_folder;
    launch.settings_file = config_path();
    launch.sort_mode = settings.sort_mode;
    launch.nick_length = settings.max_nick_chars;
    return launch;
}

} // namespace kestrova::overlay
