/*
 * Watches folders through overlapped ReadDirectoryChangesW reads. open() arms the first read; a
 * caller then blocks in wait_for_changes() and calls take(), which collects the finished read,
 * arms the next one into the other buffer and decodes the names, for may_concern() to match
 * against a file. Once a read fails for good or cannot be armed, the watch stays ended and
 * wait_for_changes() leaves it out.
 */
#include "win32/folder_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kestrova::win32 {

namespace fs = std::filesystem;

bool FolderReport::may_concern(std::wstring_view name) const {
    if (overflowed || ended) {
        return true;
    }
    return std::ranges::any_of(names, [name](const std::wstring& changed) {
        // a name in a subfolder comes with its folder: "recording_x\\data.wotreplay"
        const std::size_t slash = changed.rfind(L'\\');
        const std::wstring_view own = slash == std::wstring::npos
                                          ? std::wstring_view(changed)
                                          : std::wstring_view(changed).substr(slash + 1);
        return ::CompareStringOrdinal(own.data(), static_cast<int>(own.size()), name.data(),
                                      static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
}

bool folder_notifications_enabled() {
    wchar_t value[8] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"KESTROVA_FOLDER_NOTIFICATIONS", value, 8);
    // Only the exact value "0" turns them off: an unset variable gives length 0 and "00" gives 2,
    // so both leave them on.
    return !(length == 1 && value[0] == L'0');
}

std::unique_ptr<FolderChanges> FolderChanges::open(const fs::path& folder, DWORD filter, bool subtree,
                                                   DWORD buffer_bytes) {
    if (!folder_notifications_enabled() || folder.empty()) {
        return nullptr;
    }
    // shared with everyone, so that the game may still create, write and delete what lies inside
    UniqueFile directory(::CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    // Manual-reset: a wait does not clear it, so it stays set until arm() resets it for the next
    // read.
    UniqueEvent event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!directory || !event) {
        return nullptr;
    }
    std::unique_ptr<FolderChanges> watch(
        new FolderChanges(folder, std::move(directory), std::move(event), filter, subtree, buffer_bytes));
    if (!watch->arm()) {
        return nullptr;
    }
    return watch;
}

FolderChanges::FolderChanges(fs::path folder, UniqueFile directory, UniqueEvent event, DWORD filter,
                             bool subtree, DWORD buffer_bytes)
    : folder_(std::move(folder)), directory_(std::move(directory)), event_(std::move(event)), filter_(filter),
      subtree_(subtree) {
    // Rounds up to whole DWORDs, at least one: 10 bytes give (10 + 3) / 4 = 3 words, 0 bytes give
    // 1.
    const std::size_t words =
        (std::max<DWORD>(buffer_bytes, sizeof(DWORD)) + sizeof(DWORD) - 1) / sizeof(DWORD);
    for (std::vector<DWORD>& buffer : buffers_) {
        buffer.resize(words);
    }
}

FolderChanges::~FolderChanges() {
    if (pending_) {
        ::CancelIoEx(directory_.get(), &overlapped_);
        // CancelIoEx only asks for the cancel; the blocking call below returns once the read is
        // over, before the buffers are freed.
        DWORD ignored = 0;
        ::GetOverlappedResult(directory_.get(), &overlapped_, &ignored, TRUE);
    }
}

// Call only with no read pending, as it wipes overlapped_, which the system uses until a read
// completes.
bool FolderChanges::arm() {
    std::vector<DWORD>& buffer = buffers_[armed_];
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    ::ResetEvent(event_.get());
    pending_ = ::ReadDirectoryChangesW(
                   directory_.get(), buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)),
                   subtree_ ? TRUE : FALSE, filter_, nullptr, &overlapped_, nullptr) != FALSE;
    return pending_;
}

FolderReport FolderChanges::take() {
    FolderReport report;
    if (!pending_) {
        report.ended = true;
        return report;
    }
    DWORD bytes = 0;
    const bool completed = ::GetOverlappedResult(directory_.get(), &overlapped_, &bytes, FALSE) != FALSE;
    if (!completed && ::GetLastError() == ERROR_IO_INCOMPLETE) {
        return report; // woken for another watch: nothing yet
    }
    pending_ = false;
    // Kept now, because arm() below makes calls that overwrite the last error.
    const DWORD error = completed ? ERROR_SUCCESS : ::GetLastError();
    // armed_ flips before decoding: with 0 armed, the names are read from buffer 0 while the next
    // read fills buffer 1.
    const std::size_t filled = armed_;
    // ERROR_NOTIFY_ENUM_DIR loses the names but not the watch, so it is armed again like a
    // success.
    if (completed || error == ERROR_NOTIFY_ENUM_DIR) {
        // the next read goes out before this one is decoded: what happens meanwhile is queued for it
        armed_ = 1 - armed_;
        if (!arm()) {
            ended_ = true;
        }
    } else {
        ended_ = true; // the folder went, or the system stopped reporting on it
    }
    report.ended = ended_;
    // no bytes: the system lost track of what changed
    report.overflowed = error == ERROR_NOTIFY_ENUM_DIR || (completed && bytes == 0);
    if (!completed || bytes == 0) {
        return report;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(buffers_[filled].data());
    const unsigned char* const end = at + bytes;
    while (at + offsetof(FILE_NOTIFY_INFORMATION, FileName) <= end) {
        FILE_NOTIFY_INFORMATION entry{};
        std::memcpy(&entry, at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
        const unsigned char* const name = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
        // A record running past the bytes received is dropped; names already decoded stay, and the
        // overflow mark makes the reader look at everything.
        if (name + entry.FileNameLength > end) {
            report.overflowed = true;
            break;
        }
        // FileNameLength counts bytes and the name has no terminator: 22 bytes make 11 characters.
        std::wstring changed(entry.FileNameLength / sizeof(wchar_t), L'\0');
        std::memcpy(changed.data(), name, changed.size() * sizeof(wchar_t));
        report.names.push_back(std::move(changed));
        if (entry.NextEntryOffset == 0) {
            break;
        }
        at += entry.NextEntryOffset;
    }
    return report;
}

bool wait_for_changes(HANDLE stop, std::span<FolderChanges* const> watches,
                      std::chrono::milliseconds timeout) {
    std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> handles{};
    DWORD count = 0;
    if (stop != nullptr) {
        // First in the array, so that WAIT_OBJECT_0 means `stop`, even when a watch is signalled
        // too.
        handles[count++] = stop;
    }
    for (FolderChanges* watch : watches) {
        if (watch != nullptr && !watch->ended() && count < handles.size()) {
            handles[count++] = watch->event();
        }
    }
    const auto milliseconds = static_cast<DWORD>(std::max<long long>(timeout.count(), 0));
    // WaitForMultipleObjects refuses a count of zero, so the timeout is slept out instead.
    if (count == 0) {
        ::Sleep(milliseconds);
        return false;
    }
    // Without a `stop`, index 0 belongs to a watch, hence the null check.
    return ::WaitForMultipleObjects(count, handles.data(), FALSE, milliseconds) == WAIT_OBJECT_0 &&
           stop != nullptr;
}

} // namespace kestrova::win32
