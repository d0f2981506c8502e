#include "pipeline/capture_steps.h"

#include <windows.h>

#include <kestrova/core.h>

#include "capture/millisecond_stamp.h"
#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "json/minjson.h"
#include "l10n/localization.h"
#include "overlay/overlay_launch.h"
#include "pipeline/pipeline_context.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

const char16_t* as_utf16(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");
    return reinterpret_cast<const char16_t*>(text.c_str());
}

std::uint8_t publisher_of(ClientKind client_kind) {
    return client_kind == ClientKind::lesta ? 1 : 0;
}

} // namespace

WatchedFolder resolve_watched_folder(const fs::path& monitored_folder) {
    if (!is_existing_directory(monitored_folder) ||
        is_recording_folder_name(folder_name_utf8(monitored_folder))) {
        return {monitored_folder, false, false};
    }
    if (auto active = find_active_recording_folder(monitored_folder)) {
        return {std::move(*active), true, true};
    }
    return {monitored_folder, true, false};
}

std::wstring players_file_path(const std::wstring& work_folder) {
    return (fs::path(work_folder) / (L"players_" + millisecond_stamp() + L".json")).wstring();
}

bool export_recording(const std::wstring& copy, const std::wstring& players_file, ClientKind client_kind) {
    if (copy.empty() || players_file.empty()) {
        return false;
    }
    const std::uint8_t publisher = publisher_of(client_kind);
    core_set_tank_db_realm(publisher);
    return core_export_players(as_utf16(copy), as_utf16(players_file), publisher) == 0;
}

void add_tank_statistics(const std::wstring& players_file, ClientKind client_kind) {
    static_cast<void>(core_add_tank_statistics(as_utf16(players_file), publisher_of(client_kind)));
}

bool has_statistics(std::string_view players_json) {
    const std::optional<minjson::Value> players = minjson::parse_json(players_json);
    if (!players || !players->is_array()) {
        return false;
    }
    for (const minjson::Value& record : players->as_array()) {
        for (const char* key : {"battles", "win_rate", "avg_damage"}) {
            if (const minjson::Value* value = record.find(key); value != nullptr && value->is_number()) {
                return true;
            }
        }
    }
    return false;
}

void tidy_work_folder(const std::wstring& work_folder, const std::wstring& players_file,
                      const fs::path& copy) {
    ::DeleteFileW(copy.c_str()); // gone already is fine
    delete_stale_work_files(work_folder, players_file);
    delete_recording_copies(work_folder, 0);
}

void restart_overlay(overlay::OverlayThread& overlay, const std::wstring& players_file,
                     const fs::path& recording_folder) {
    overlay.start(overlay::launch_with_settings(players_file, recording_folder.wstring()));
}

void show_fetch_failed_overlay(overlay::OverlayThread& overlay, const fs::path& recording_folder) {
    overlay::OverlayLaunch launch;
    launch.recording_folder = recording_folder.wstring();
    launch.settings_file = config_path();
    launch.status_message = tr(key::fetch_failed);
    overlay.start(launch);
}

} // namespace kestrova
