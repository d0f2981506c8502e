#include "capture/recording_folder.h"

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "log/host_log.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Recording folders directly inside `folder`, in listing order. A listing that fails part way
// gives what was read so far: the caller then simply sees fewer folders.
std::vector<fs::path> recording_folders_in(const fs::path& folder) {
    std::vector<fs::path> found = win32::folder_entries(folder, win32::EntryKind::folder);
    std::erase_if(found,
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
    const std::vector<fs::path> folders = recording_folders_in(replays_folder);
    if (folders.size() < 2) {
        return;
    }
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
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) {
        return 0;
    }
    const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

std::uint64_t unix_time_ms() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::optional<fs::path> find_active_recording_folder(const fs::path& replays_folder) {
    if (replays_folder.empty() || !is_existing_directory(replays_folder)) {
        return std::nullopt;
    }
    remove_extra_recording_folders(replays_folder);

    std::optional<fs::path> newest;
    std::uint64_t newest_time = 0; // a folder whose time cannot be read is never taken
    for (const fs::path& folder : recording_folders_in(replays_folder)) {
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
