#include "capture/recording_folder.h"

#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "capture/copied_bytes.h"
#include "log/host_log.h"
#include "win32/file_system.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Recording folders directly inside `folder`, in listing order. A listing that fails part way
// is incomplete: what was read is kept, for callers to whom fewer folders do no harm.
win32::FolderListing recording_folders_in(const fs::path& folder) {
    win32::FolderListing found = win32::list_folder(folder, win32::EntryKind::folder);
    std::erase_if(found.entries,
                  [](const fs::path& path) { return !is_recording_folder_name(folder_name_utf8(path)); });
    return found;
}

bool holds_live_file(const fs::path& recording_folder) {
    for (const std::wstring_view name : live_file_names) {
        if (win32::is_regular_file(recording_folder / name)) {
            return true;
        }
    }
    return false;
}

std::uint64_t creation_time_ms(const fs::path& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data) != FALSE
               ? unix_time_ms(data.ftCreationTime)
               : 0;
}

// Removes all but the one of the listed folders whose last write time is closest to now, and gives
// what is left of them, in their order: a folder that could not be removed is still there.
std::vector<fs::path> remove_extra_recording_folders(win32::FolderListing listed) {
    // deciding which folder is newest from part of a listing could delete the battle in progress
    if (!listed.complete || listed.entries.size() < 2) {
        return std::move(listed.entries);
    }
    std::vector<fs::path>& folders = listed.entries;
    std::vector<std::uint64_t> times;
    times.reserve(folders.size());
    for (const fs::path& folder : folders) {
        times.push_back(last_write_time_ms(folder));
    }
    const std::size_t keep = closest_to_now(times, unix_time_ms());
    // the monitor and an F1 capture both look for the folder
    static std::mutex attempts_mutex;
    static ExtraFolderAttempts attempts;
    const std::lock_guard lock(attempts_mutex);
    const std::uint64_t kept_created = creation_time_ms(folders[keep]);
    std::vector<fs::path> left;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i != keep && attempts.first_try(folders[keep].native(), kept_created, folders[i].native())) {
            log_to_file(L"Cleanup extra recording folder: deleting '" + folders[i].wstring() + L"'");
            std::error_code refused; // another thread may have removed it already
            fs::remove_all(folders[i], refused);
            if (refused && is_existing_directory(folders[i])) {
                log_to_file(L"Cleanup extra recording folder: refused (" + from_utf8(refused.message()) +
                            L"); not tried again in this battle");
            }
        }
        if (i == keep || is_existing_directory(folders[i])) {
            left.push_back(std::move(folders[i]));
        }
    }
    return left;
}

} // namespace

std::string folder_name_utf8(const fs::path& path) {
    // a folder typed with a trailing separator still has its own name
    const fs::path& named = path.has_filename() ? path : path.parent_path();
    return to_utf8(named.filename().wstring());
}

std::optional<fs::path> as_spelled_on_disk(const fs::path& path) {
    // attributes only, shared with everyone: the game's writing is never in the way
    const win32::UniqueFile handle(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        return std::nullopt;
    }
    const DWORD needed = ::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring spelled(needed, L'\0'); // `needed` counts the terminating null
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle.get(), spelled.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= needed) {
        return std::nullopt;
    }
    spelled.resize(length);
    // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share
    constexpr std::wstring_view drive_prefix = L"\\\\?\\";
    constexpr std::wstring_view share_prefix = L"\\\\?\\UNC\\";
    if (spelled.starts_with(share_prefix)) {
        return fs::path(L"\\\\" + spelled.substr(share_prefix.size()));
    }
    if (spelled.starts_with(drive_prefix) && spelled.size() > drive_prefix.size() + 1 &&
        spelled[drive_prefix.size() + 1] == L':') {
        return spelled.substr(drive_prefix.size());
    }
    return path; // a form of its own (a device, a volume without a letter): kept as it is
}

bool is_existing_directory(const fs::path& path) {
    // one look-up: the monitor asks every cycle, and the C++ library's status costs several
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BattleWatchTarget battle_watch_target(const fs::path& path) {
    const bool recording = is_recording_folder_name(folder_name_utf8(path));
    const bool folder = is_existing_directory(path);
    return {folder && !recording ? path : path.parent_path(), folder || recording};
}

std::uint64_t last_write_time_ms(const fs::path& path) {
    // GetFileAttributesExW gives 100 ns units; the C++ library gives whole seconds under mingw, and
    // folders or players files made in the same second must still be told apart
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    FILETIME written = data.ftLastWriteTime;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // a link's own time is not its target's: ask the target, through a handle that follows it
        const win32::UniqueFile target(
            ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!target || !::GetFileTime(target.get(), nullptr, nullptr, &written)) {
            return 0;
        }
    }
    return unix_time_ms(written);
}

std::uint64_t unix_time_ms(const FILETIME& time) {
    constexpr std::uint64_t ticks_1601_to_1970 = 116'444'736'000'000'000ull; // 100 ns units
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    return ticks < ticks_1601_to_1970 ? 0 : (ticks - ticks_1601_to_1970) / 10'000;
}

std::uint64_t unix_time_ms() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return unix_time_ms(now);
}

std::optional<fs::path> find_active_recording_folder(const fs::path& replays_folder) {
    if (replays_folder.empty()) {
        return std::nullopt;
    }
    // one listing, which finds nothing in a path that is no folder: the monitor resolves its
    // folder anew every cycle
    std::optional<fs::path> newest;
    std::uint64_t newest_time = 0; // a folder whose time cannot be read is never taken
    std::optional<fs::path> newest_live;
    std::uint64_t newest_live_time = 0;
    for (const fs::path& folder : remove_extra_recording_folders(recording_folders_in(replays_folder))) {
        const std::uint64_t time = last_write_time_ms(folder);
        // the last battle's folder may outlive its removal while the game still holds its file:
        // the battle that has just begun is the newer one
        if (holds_live_file(folder)) {
            if (!newest_live || time > newest_live_time) {
                newest_live_time = time;
                newest_live = folder;
            }
        } else if (time > newest_time) {
            newest_time = time;
            newest = folder;
        }
    }
    return newest_live ? newest_live : newest;
}

LiveFileState live_file_state(const fs::path& path) {
    LiveFileState state;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return state;
    }
    const auto take = [&state](const fs::path& file) {
        if (const std::optional<win32::FileStamp> stamp = win32::regular_file_stamp(file)) {
            state.present = true;
            state.has_header = state.has_header || stamp->size >= CopiedBytes::header_bytes_kept;
        }
    };
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        take(path);
        return state;
    }
    for (const std::wstring_view name : live_file_names) {
        take(path / name);
    }
    return state;
}

bool has_live_recording(const fs::path& path) {
    // one look-up tells a missing path, a file and a folder apart: the overlay asks several times a
    // second, also after the battle, when the folder is gone
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return true;
    }
    if (is_recording_folder_name(folder_name_utf8(path))) {
        return holds_live_file(path);
    }
    const auto active = find_active_recording_folder(path);
    return active && holds_live_file(*active);
}

bool has_live_recording_or_unset(const fs::path& path) {
    return path.empty() || has_live_recording(path);
}

} // namespace kestrova
