#pragma once

// Where each kind of game client keeps its replays folder, as ordered candidate lists. The places
// they start from (user name, environment, Documents, the users root, the fixed game folders) are
// passed in, so the search runs on a fake user tree as it does on a real one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/client_kind.h"

namespace kestrova {

struct ReplaysSearchPlaces {
    std::optional<std::wstring> user_name; // GetUserNameW
    std::function<std::optional<std::wstring>(const wchar_t* name)> environment;
    std::optional<std::filesystem::path> documents; // the Documents known folder
    std::filesystem::path users_root = L"C:\\Users";
    std::vector<std::filesystem::path> fixed_wg_folders{L"C:\\Games\\wotblitz\\DAVAProject\\replays",
                                                        L"D:\\Games\\wotblitz\\DAVAProject\\replays"};
};

// Steam / Wargaming Game Center: the user's local app data under C:\Users (by GetUserNameW, then
// USERNAME), USERPROFILE's, every user folder's, then the two fixed game folders.
std::vector<std::filesystem::path> wg_replays_candidates(const ReplaysSearchPlaces& places);
// Microsoft Store: LocalState of every package under USERPROFILE, then under LOCALAPPDATA.
std::vector<std::filesystem::path> store_replays_candidates(const ReplaysSearchPlaces& places);
// Lesta Game Center: TanksBlitz\replays under Documents, OneDrive\Documents, USERPROFILE\Documents.
std::vector<std::filesystem::path> lesta_replays_candidates(const ReplaysSearchPlaces& places);

// The candidate list of a client kind (1, 2, anything else is Lesta).
std::vector<std::filesystem::path> replays_candidates(ClientKind client_kind,
                                                      const ReplaysSearchPlaces& places);

// The first candidate that is an existing directory; empty when none is.
std::filesystem::path first_existing_directory(const std::vector<std::filesystem::path>& candidates);

// Folders directly inside `folder`, in listing order; a listing that fails part way gives what
// was read so far.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);

} // namespace kestrova
