#include "capture/recording_folder.h"

#include <string>
#include <system_error>
#include <vector>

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

void remove_extra_recording_folders(const fs::path& replays_folder) {
    // deciding which folder is newest from part of a listing could delete the battle in progress
    const win32::FolderListing listed = recording_folders_in(replays_folder);
    if (!listed.complete || listed.entries.size() < 2) {
        return;
    }
    const std::vector<fs::path>& folders = listed.entries;
    std::vector<std::uint64_t> times;
    times.reserve(folders.size());
    for (const fs::path& folder : folders) {
        times.push_back(last_write_time_ms(folder));
    }
    const std::size_t keep = closest_to_now(times, unix_time_ms());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i == keep) {
            continue;
        }
        log_to_file(L"Cleanup extra recording folder: deleting '" + folders[i].wstring() + L"'");
        std::error_code ignored; // another thread may have removed it already
        fs::remove_all(folders[i], ignored);
    }
}

} // namespace

std::string folder_name_utf8(const fs::path& path) {
    // a folder typed with a trailing separator still has its own name
    const fs::path& named = path.has_filename() ? path : path.parent_path();
    return to_utf8(named.filename().wstring());
}

bool is_existing_directory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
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
    if (replays_folder.empty() || !is_existing_directory(replays_folder)) {
        return std::nullopt;
    }
    remove_extra_recording_folders(replays_folder);

    std::optional<fs::path> newest;
    std::uint64_t newest_time = 0; // a folder whose time cannot be read is never taken
    for (const fs::path& folder : recording_folders_in(replays_folder).entries) {
        if (holds_live_file(folder)) {
            return folder;
        }
        if (const std::uint64_t time = last_write_time_ms(folder); time > newest_time) {
            newest_time = time;
            newest = folder;
        }
    }
    return newest;
}

bool has_live_recording(const fs::path& path) {
    if (!is_existing_directory(path)) {
        return win32::is_regular_file(path);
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
