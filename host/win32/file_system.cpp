#include "win32/file_system.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "win32/handles.h"

namespace kestrova::win32 {

namespace fs = std::filesystem;

bool is_regular_file(const fs::path& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileStamp> regular_file_stamp(const fs::path& path) noexcept {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    const auto join = [](DWORD high, DWORD low) {
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and
        // low 5 give 4294967301.
        return (std::uint64_t{high} << 32) | low;
    };
    return FileStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::wstring extended_length_path(std::wstring_view path) {
    // short paths, relative ones and those already in the extended form go as they are
    if (path.size() < MAX_PATH - 12 || path.starts_with(LR"(\\?\)")) {
        return std::wstring(path);
    }
    std::wstring plain(path);
    std::ranges::replace(plain, L'/', L'\\'); // the extended form takes no other separator
    if (plain.size() > 2 && plain[1] == L':' && plain[2] == L'\\') {
        return LR"(\\?\)" + plain;
    }
    if (plain.starts_with(LR"(\\)")) {
        return LR"(\\?\UNC\)" + plain.substr(2);
    }
    return plain;
}

FolderListing list_folder(const fs::path& folder, EntryKind kind) {
    // The system's own listing: the runtime's directory iterator goes through buffers of MAX_PATH
    // characters on this toolchain, and the player's replays folder may lie deeper than that.
    FolderListing found;
    const std::wstring pattern = extended_length_path((folder / L"*").native());
    WIN32_FIND_DATAW entry{};
    const UniqueFind search(
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        // An empty folder still lists "." and ".." (a drive's root lists nothing, and says so);
        // anything else is a folder that cannot be listed, and no decision may rest on it.
        found.complete = ::GetLastError() == ERROR_FILE_NOT_FOUND;
        return found;
    }
    do {
        const std::wstring_view name(entry.cFileName);
        if (name == L"." || name == L"..") {
            continue;
        }
        const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // a link is judged by what it points at, as the status of a path is
        const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        fs::path path = folder / name;
        bool is_wanted = kind == EntryKind::folder ? directory : !directory;
        if (link) {
            const DWORD target = ::GetFileAttributesW(extended_length_path(path.native()).c_str());
            if (target == INVALID_FILE_ATTRIBUTES) {
                found.complete = false;
                continue;
            }
            const bool target_directory = (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
            is_wanted = kind == EntryKind::folder ? target_directory : !target_directory;
        }
        if (is_wanted) {
            found.entries.push_back(std::move(path));
        }
    } while (::FindNextFileW(search.get(), &entry));
    found.complete = found.complete && ::GetLastError() == ERROR_NO_MORE_FILES;
    return found;
}

std::vector<fs::path> folder_entries(const fs::path& folder, EntryKind kind) {
    return list_folder(folder, kind).entries;
}

bool write_all(HANDLE file, std::span<const unsigned char> bytes) noexcept {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so 3,000,000,000 bytes go out as 2,147,483,647 and then
        // the remaining 852,516,353, if each call writes its full chunk.
        const DWORD chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        // A successful call that wrote nothing counts as failure; otherwise the loop could spin
        // forever.
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

std::optional<std::wstring> environment_value(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    // A 300-character value first returns 301, the buffer grows to 301, and the second call
    // returns 300, which fits. Looping also covers a value that grows between calls.
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // too small: `length` includes the terminator
    }
}

void set_environment_value(const wchar_t* name, std::wstring_view value) {
    const std::wstring assignment = std::wstring(name) + L"=" + std::wstring(value);
    _wputenv(assignment.c_str());
}

} // namespace kestrova::win32
