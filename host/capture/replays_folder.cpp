#include "capture/replays_folder.h"

#include <shlobj.h>
#include <windows.h>

#include "capture/legacy_files.h"
#include "capture/recording_folder.h"
#include "capture/replays_candidates.h"
#include "console/console.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

// A missing, empty or unreadable variable contributes no candidate.
std::optional<std::wstring> environment_value(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

std::optional<std::wstring> user_name() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!::GetUserNameW(name, &size)) {
        return std::nullopt;
    }
    return std::wstring(name);
}

std::optional<std::filesystem::path> documents_folder() {
    win32::UniqueCoTaskMemString path;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, path.put())) || !path) {
        return std::nullopt;
    }
    return std::filesystem::path(path.get());
}

ReplaysSearchPlaces system_search_places() {
    ReplaysSearchPlaces places;
    places.user_name = user_name();
    places.environment = environment_value;
    places.documents = documents_folder();
    return places;
}

} // namespace

std::filesystem::path find_replays_folder(std::int32_t client_kind) {
    return first_existing_directory(replays_candidates(client_kind, system_search_places()));
}

void migrate_legacy_files(const std::wstring& data_folder) {
    const ReplaysSearchPlaces places = system_search_places();
    std::vector<std::filesystem::path> legacy{get_exe_folder()};
    // whatever client the user has now, an earlier version may have lived next to any of them
    for (const std::int32_t kind :
         {client_kind::steam_or_wargaming, client_kind::microsoft_store, client_kind::lesta}) {
        if (auto folder = first_existing_directory(replays_candidates(kind, places)); !folder.empty()) {
            legacy.push_back(std::move(folder));
        }
    }
    move_legacy_files(data_folder, legacy);
}

std::filesystem::path ask_replays_folder() {
    for (;;) {
        log_message(tr(key::cannot_auto_find_replays_dir));
        log_message(tr(key::enter_replays_path_manually));
        // used as typed: a path in quotes is not a folder
        const std::wstring line = read_line();
        if (!line.empty() && is_existing_directory(line)) {
            log_to_file(tr(key::accepted_path) + L" " + line);
            return line;
        }
        log_message(tr(key::folder_not_exists_try_again));
    }
}

void locate_replays_folder(std::int32_t client_kind, PipelineContext& context) {
    log_message(tr(key::search_replays));
    std::filesystem::path folder = find_replays_folder(client_kind);
    context.client_kind = client_kind;
    if (folder.empty()) {
        folder = ask_replays_folder();
    }
    log_to_file(tr(key::found_replays_dir) + L" " + folder.wstring());

    if (const auto active = find_active_recording_folder(folder)) {
        context.monitored_folder = active->wstring();
        log_to_file(tr(key::found_active_recording_folder) + L" " + active->filename().wstring());
        return;
    }
    context.monitored_folder = folder.wstring();
    log_message(tr(key::active_folder_not_found));
    log_message(tr(key::normal_if_not_in_battle));
    log_message(tr(key::will_monitor));
}

} // namespace kestrova
