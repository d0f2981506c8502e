/*
 * Finds where a client's recordings are to be watched. The user's places are read from Windows
 * afresh on each search and turned into an ordered candidate list, of which the first existing
 * directory wins. The folder found can then be narrowed to the battle in progress, a step that
 * also tidies the disk.
 */
#include "capture/replays_folder.h"

#include <shlobj.h>
#include <windows.h>

#include "capture/recording_folder.h"
#include "capture/replays_candidates.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "win32/file_system.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

std::optional<std::wstring> user_name() {
    wchar_t name[257] = {};
    // Counted in characters with the terminating zero: Windows user names have at most 256.
    DWORD size = 257;
    if (!::GetUserNameW(name, &size)) {
        return std::nullopt;
    }
    return std::wstring(name);
}

std::optional<std::filesystem::path> documents_folder() {
    win32::UniqueCoTaskMemString path;
    // The shell allocates this string and the caller must free it, even after a failure, so it
    // goes straight into an owning holder.
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, path.put())) || !path) {
        return std::nullopt;
    }
    return std::filesystem::path(path.get());
}

} // namespace

ReplaysSearchPlaces system_search_places() {
    ReplaysSearchPlaces places;
    places.user_name = user_name();
    places.environment = win32::environment_value; // a missing or empty one gives no candidate
    places.documents = documents_folder();
    return places;
}

std::filesystem::path find_replays_folder(ClientKind client_kind) {
    return first_existing_directory(replays_candidates(client_kind, system_search_places()));
}

std::filesystem::path locate_replays_folder(ClientKind client_kind) {
    log_message(tr(key::search_replays));
    return find_replays_folder(client_kind);
}

std::filesystem::path folder_to_monitor(const std::filesystem::path& folder) {
    log_to_file(tr(key::found_replays_dir) + L" " + folder.wstring());

    // More than a query: extra recording folders beside the active one are removed during this
    // call.
    if (const auto active = find_active_recording_folder(folder)) {
        log_to_file(tr(key::found_active_recording_folder) + L" " + active->filename().wstring());
        return *active;
    }
    log_message(tr(key::active_folder_not_found));
    log_message(tr(key::normal_if_not_in_battle));
    log_message(tr(key::will_monitor));
    return folder;
}

} // namespace kestrova
