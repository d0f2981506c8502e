/*
 * Wraps file, folder and environment calls so that ordinary failures come back as values. The
 * folder functions share one listing loop, and folder_entries simply drops its completeness flag.
 */
#include "win32/file_system.h"

#include <climits>
#include <cstdlib>
#include <system_error>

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

FolderListing list_folder(const fs::path& folder, EntryKind kind) {
    FolderListing found;
    std::error_code error;
    // The error_code overloads do not throw for file-system errors; a folder that cannot be opened
    // sets `error` and the body never runs.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        const bool wanted =
            kind == EntryKind::folder ? it->is_directory(status_error) : it->is_regular_file(status_error);
        if (wanted) {
            found.entries.push_back(it->path());
        }
        // An entry whose type cannot be read is left out and the listing goes on, but it no longer
        // counts as complete.
        found.complete = found.complete && !status_error;
    }
    found.complete = found.complete && !error;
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
