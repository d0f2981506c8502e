/*
 * Cleans the work folder in two ways that share one walk over its regular files, which passes each
 * path with its UTF-8 name. The first decides file by file, against the identity, write time and
 * name of the current players file, all taken before the walk. The second must see all the
 * recording copies before it can choose, so it gathers them, sorts them by age and deletes the
 * tail.
 */
#include "capture/work_files.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "capture/recording_folder.h"
#include "log/utf8.h"
#include "win32/file_system.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Volume serial number and file index together name one file on disk, so two spellings of a path,
// or two hard links, compare equal.
struct FileIdentity {
    DWORD volume;
    DWORD index_high;
    DWORD index_low;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identify(const std::wstring& path) {
    // no access rights needed to read the identity, and no sharing taken from anyone
    const win32::UniqueFile file(::CreateFileW(path.c_str(), 0,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Regular files directly in the folder; a listing that fails part way yields what it read.
template <typename Visit>
void for_each_regular_file(const std::wstring& folder, Visit visit) {
    for (const fs::path& path : win32::folder_entries(folder, win32::EntryKind::regular_file)) {
        visit(path, to_utf8(path.filename().wstring()));
    }
}

} // namespace

void delete_stale_work_files(const std::wstring& work_folder, const std::wstring& current_players_file,
                             OtherCaptures others) {
    // No identity, whether from an empty path or from a file that can't be opened, means that no
    // players file is spared below.
    const std::optional<FileIdentity> current =
        current_players_file.empty() ? std::nullopt : identify(current_players_file);
    // If the time of an identified file can't be read, this is 0, and players files with a
    // readable time then count as later and stay.
    const std::uint64_t current_time = current ? last_write_time_ms(current_players_file) : 0;
    const std::string current_name = current_players_file.empty()
                                         ? std::string()
                                         : to_utf8(fs::path(current_players_file).filename().wstring());
    for_each_regular_file(work_folder, [&](const fs::path& path, const std::string& name) {
        if (is_players_file_name(name)) {
            const bool later = current && last_write_time_ms(path) > current_time;
            // With the current file written at 5000, one from 4000 goes and one from 6000 stays;
            // the current file itself is not later and is spared by its identity. A file that
            // can't be identified differs from the current one, so its deletion is tried.
            if (!later && (!current || identify(path.wstring()) != current)) {
                ::DeleteFileW(path.c_str());
            }
        } else if (is_temporary_copy_name(name) && others == OtherCaptures::none) {
            ::DeleteFileW(path.c_str());
        } else if (is_temporary_players_name(name) && others == OtherCaptures::none &&
                   !is_temporary_of(name, current_name) &&
                   !(current && last_write_time_ms(path) > current_time)) {
            // left by a write that was cut off (a kill, a lost power); the current file's own and a
            // later capture's may still be being written
            ::DeleteFileW(path.c_str());
        }
    });
}

void delete_recording_copies(const std::wstring& work_folder, std::size_t keep) {
    // The time is read once for each copy, so the sort compares fixed values even if a file is
    // written meanwhile.
    struct Copy {
        fs::path path;
        std::uint64_t time;
    };
    std::vector<Copy> copies;
    for_each_regular_file(work_folder, [&](const fs::path& path, const std::string& name) {
        if (is_recording_copy_name(name)) {
            copies.push_back({path, last_write_time_ms(path)});
        }
    });
    if (keep >= copies.size()) {
        return;
    }
    // Newest first: with `keep` 2 and times 10, 30, 20 the order becomes 30, 20, 10 and the copy
    // from 10 is deleted. A copy whose time can't be read counts as 0 and so is among the first to
    // go; equal times stay in listing order.
    std::ranges::stable_sort(copies, [](const Copy& a, const Copy& b) { return a.time > b.time; });
    for (std::size_t i = keep; i < copies.size(); ++i) {
        ::DeleteFileW(copies[i].path.c_str());
    }
}

} // namespace kestrova
