/*
 * Builds ordered lists of paths where a replays folder may be, and picks the first that exists.
 * replays_candidates chooses a list by client kind; the list builders start from the
 * ReplaysSearchPlaces they are given and leave out a place that has no value. The replays paths
 * themselves go into the lists unchecked and may repeat, because first_existing_directory tests
 * them afterwards. Order is therefore priority: an existing folder early in a list hides those
 * behind it.
 */
#include "capture/replays_candidates.h"

#include <system_error>

#include "capture/recording_folder.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

fs::path wg_under_user(const fs::path& user_folder) {
    return user_folder / L"AppData" / L"Local" / L"wotblitz" / L"DAVAProject" / L"replays";
}

std::optional<std::wstring> variable(const ReplaysSearchPlaces& places, const wchar_t* name) {
    // Calling an empty std::function throws, so without a lookup function every variable simply
    // counts as not set.
    return places.environment ? places.environment(name) : std::nullopt;
}

void add_package_candidates(const fs::path& packages, std::vector<fs::path>& candidates) {
    if (!is_existing_directory(packages)) {
        return;
    }
    // every package is tried: the store names the game's package differently per edition
    for (const fs::path& package : subfolders(packages)) {
        // Only the packages folder was checked, so a package without a replays folder still adds a
        // path here, to be passed over later.
        candidates.push_back(package / L"LocalState" / L"DAVAProject" / L"replays");
    }
}

} // namespace

std::vector<fs::path> subfolders(const fs::path& folder) {
    return win32::folder_entries(folder, win32::EntryKind::folder);
}

std::vector<fs::path> wg_replays_candidates(const ReplaysSearchPlaces& places) {
    std::vector<fs::path> candidates;
    if (places.user_name) {
        candidates.push_back(wg_under_user(places.users_root / *places.user_name));
    }
    if (const auto user = variable(places, L"USERNAME")) {
        // When USERNAME matches user_name this repeats the path above; a repeat cannot change
        // which folder is found first.
        candidates.push_back(wg_under_user(places.users_root / *user));
    }
    if (const auto profile = variable(places, L"USERPROFILE")) {
        candidates.push_back(wg_under_user(*profile));
    }
    if (is_existing_directory(places.users_root)) {
        // The folders of other users come after the three guesses for the current one, so their
        // replays are chosen only when those guesses do not exist.
        for (const fs::path& user_folder : subfolders(places.users_root)) {
            candidates.push_back(wg_under_user(user_folder));
        }
    }
    candidates.insert(candidates.end(), places.fixed_wg_folders.begin(), places.fixed_wg_folders.end());
    return candidates;
}

std::vector<fs::path> store_replays_candidates(const ReplaysSearchPlaces& places) {
    std::vector<fs::path> candidates;
    if (const auto profile = variable(places, L"USERPROFILE")) {
        add_package_candidates(fs::path(*profile) / L"AppData" / L"Local" / L"Packages", candidates);
    }
    // LOCALAPPDATA often leads to the same folder as the profile path above, and its packages are
    // then listed twice.
    if (const auto local = variable(places, L"LOCALAPPDATA")) {
        add_package_candidates(fs::path(*local) / L"Packages", candidates);
    }
    return candidates;
}

std::vector<fs::path> lesta_replays_candidates(const ReplaysSearchPlaces& places) {
    std::vector<fs::path> bases;
    if (places.documents) {
        bases.push_back(*places.documents);
    }
    if (const auto one_drive = variable(places, L"OneDrive")) {
        bases.push_back(fs::path(*one_drive) / L"Documents");
    }
    if (const auto profile = variable(places, L"USERPROFILE")) {
        bases.push_back(fs::path(*profile) / L"Documents");
    }
    std::vector<fs::path> candidates;
    for (const fs::path& base : bases) {
        candidates.push_back(base / L"TanksBlitz" / L"replays");
    }
    return candidates;
}

std::vector<fs::path> replays_candidates(ClientKind client_kind, const ReplaysSearchPlaces& places) {
    switch (client_kind) {
    case ClientKind::steam_or_wargaming:
        return wg_replays_candidates(places);
    case ClientKind::microsoft_store:
        return store_replays_candidates(places);
    case ClientKind::lesta:
        break;
    }
    // Lesta leaves the switch to share this return with values outside the enum, so every kind
    // gets a list.
    return lesta_replays_candidates(places);
}

fs::path first_existing_directory(const std::vector<fs::path>& candidates) {
    for (const fs::path& candidate : candidates) {
        if (is_existing_directory(candidate)) {
            return candidate;
        }
    }
    return {};
}

} // namespace kestrova
