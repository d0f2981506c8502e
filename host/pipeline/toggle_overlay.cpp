/*
 * Handles one key press: it is ignored during a restart, switches the visibility of a running
 * overlay, or else starts one. A start needs a players file, taken from the run state or found in
 * the work folder; without one the press just leaves a message in the log.
 */
#include "pipeline/toggle_overlay.h"

#include <filesystem>

#include "l10n/localization.h"
#include "log/host_log.h"
#include "overlay/battle_state.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_launch.h"
#include "overlay/overlay_messages.h"
#include "pipeline/capture_steps.h"
#include "win32/file_system.h"

namespace kestrova::pipeline {
namespace {

std::optional<std::wstring> players_file_to_show(const RunState& state, const std::wstring& work_folder) {
    // The remembered file may be gone from the disk by now; the newest one in the folder then
    // takes its place.
    if (const std::optional<std::wstring> last = state.last_players_file();
        last && win32::is_regular_file(*last)) {
        return last;
    }
    return find_newest_players_file(work_folder);
}

} // namespace

void toggle_overlay(RunState& state, const std::wstring& work_folder, const std::wstring& monitored_folder) {
    using namespace overlay;
    // Comes before the running check, so a press in the middle of a restart neither toggles nor
    // starts an overlay.
    if (state.overlay.restarting()) {
        return;
    }
    if (state.overlay.running()) {
        HWND window = ::FindWindowW(overlay_window_class, allies_window_title);
        if (window == nullptr) {
            // Either window will do as the target; the overlay's own post is used when neither is
            // found.
            window = ::FindWindowW(overlay_window_class, enemies_window_title);
        }
        if (window != nullptr) {
            post_to_window(window, toggle_visibility());
        } else {
            state.overlay.post(toggle_visibility());
        }
        log_to_file(tr(key::overlay_toggled));
        return;
    }
    const std::optional<std::wstring> players_file = players_file_to_show(state, work_folder);
    if (players_file && win32::is_regular_file(*players_file)) {
        state.overlay.start(published_launch(state, *players_file, monitored_folder));
    } else {
        log_message(tr(key::overlay_no_players_json));
    }
}

} // namespace kestrova::pipeline
