/*
 * Reads whole files into strings and writes them back, waiting out other programs that briefly
 * hold a file open. A replacement goes to a temporary file beside the target, is flushed and
 * closed, and is then renamed over it, so readers find either the old content or the new. The
 * retry loop and the functions that report failures communicate through the thread's last error,
 * which is why it is saved and set again around clean-up calls. The patient read and the rename
 * share the same retry loop.
 */
#include <windows.h>

#include <atomic>
#include <climits>
#include <thread>

#include "log/host_log.h"
#include "settings/settings.h"
#include "win32/error_text.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/write_grace.h"

namespace kestrova {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool write_all(HANDLE file, std::string_view bytes) {
    return win32::write_all(file, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// Stays in the target's folder so that the rename stays on one volume; MoveFileExW is not allowed
// to copy here. With process id 4120 the first name for config.json is "config.json.4120-0.tmp".
std::wstring temporary_name_beside(const std::wstring& path) {
    // the process id keeps two instances apart, the counter two writes of one process
    static std::atomic<unsigned> counter{0};
    return path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
           L".tmp";
}

bool is_transient_sharing_error(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

} // namespace

bool retry_while_held(const std::function<bool()>& attempt, const RetryWait& wait) {
    constexpr int attempts = 20;
    for (int i = 1;; ++i) {
        if (attempt()) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (i == attempts || !is_transient_sharing_error(error)) {
            ::SetLastError(error);
            return false;
        }
        wait(std::chrono::milliseconds(10 * i));
        ::SetLastError(error); // the wait may have made calls of its own
    }
}

void sleep_before_retry(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
}

std::optional<std::string> read_whole_file(const std::wstring& path) {
    std::expected<std::string, ReadProblem> bytes = read_existing_file(path);
    return bytes ? std::optional<std::string>(std::move(*bytes)) : std::nullopt;
}

std::expected<std::string, ReadProblem> read_existing_file(const std::wstring& path) {
    const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        ::SetLastError(error);
        return std::unexpected(missing ? ReadProblem::missing : ReadProblem::unreadable);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return std::unexpected(ReadProblem::unreadable);
    }
    // Keeps the byte count within what a single ReadFile length, a DWORD, can express.
    if (size.QuadPart < 0 || size.QuadPart > INT_MAX) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return std::unexpected(ReadProblem::unreadable);
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t filled = 0;
    // ReadFile may deliver fewer bytes than asked, so each round continues behind what has already
    // arrived.
    while (filled < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read,
                        nullptr)) {
            return std::unexpected(ReadProblem::unreadable);
        }
        if (read == 0) {
            break; // the file shrank while we read it
        }
        filled += read;
    }
    // Cuts off the zero filling that a shrunken file left unread.
    bytes.resize(filled);
    return bytes;
}

// Truncates the target itself before writing, so a reader can meet it half written. Use the
// replacing functions where that matters.
bool write_whole_file(const std::wstring& path, std::string_view bytes) {
    const win32::WriteInProgress writing;
    const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && write_all(file.get(), bytes);
}

// A missing file counts as a finished attempt, so its absence is reported without waiting. `bytes`
// keeps the outcome of the last attempt.
std::expected<std::string, ReadProblem> read_existing_file_patiently(const std::wstring& path,
                                                                     const RetryWait& wait) {
    std::expected<std::string, ReadProblem> bytes = std::unexpected(ReadProblem::unreadable);
    retry_while_held(
        [&] {
            bytes = read_existing_file(path);
            return bytes.has_value() || bytes.error() == ReadProblem::missing;
        },
        wait);
    return bytes;
}

FileReplaceFailure replace_file_contents_quietly(const std::wstring& path, std::string_view bytes,
                                                 const RetryWait& wait) {
    const win32::WriteInProgress writing;
    const std::wstring temporary = temporary_name_beside(path);
    // CREATE_NEW fails on a leftover file of the same name instead of overwriting it.
    win32::UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return {::GetLastError(), L"CreateFileW " + temporary};
    }
    // flushed before the rename, so the name never points at content still in the cache
    if (!write_all(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
        const DWORD error = ::GetLastError();
        // The handle shares nothing, so the file cannot be deleted until it is closed; the error
        // is taken first because these calls may change it.
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return {error, L"WriteFile " + temporary};
    }
    // Closed before the rename, which the unshared handle would otherwise block.
    file.reset();
    const bool renamed = retry_while_held(
        [&] {
            return ::MoveFileExW(temporary.c_str(), path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        },
        wait);
    if (!renamed) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return {error, L"MoveFileExW " + temporary + L" -> " + path};
    }
    return {};
}

// The logging form of the quiet replacement. The failed call's error is set again first, so that
// the message describes that call and not the clean-up after it.
bool replace_file_contents(const std::wstring& path, std::string_view bytes, const RetryWait& wait) {
    const FileReplaceFailure failure = replace_file_contents_quietly(path, bytes, wait);
    if (failure.error != 0) {
        ::SetLastError(failure.error);
        log_to_file(win32::last_error_message(failure.call));
    }
    return failure.error == 0;
}

} // namespace kestrova
