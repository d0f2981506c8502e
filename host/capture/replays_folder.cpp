#include "capture/replays_folder.h"

#include "capture/recording_folder.h"
#include "console/console.h"
#include "l10n/localization.h"
#include "log/host_log.h"

namespace kestrova {

bool is_existing_directory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Interim: the per-client search of the usual install places and the move of older files are not
// built yet, so every Run falls through to the manual prompt below. Missing: the candidate lists
// for Steam / Wargaming Game Center, Microsoft Store and Lesta Game Center, and the migration of
// config.json and log.txt from the executable's folder and the replays folders.
std::filesystem::path find_replays_folder(std::int32_t /*client_kind*/) {
    return {};
}

void migrate_legacy_files(const std::wstring& /*data_folder*/) {}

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
