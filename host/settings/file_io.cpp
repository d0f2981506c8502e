#include <windows.h>

#include <atomic>
#include <climits>

#include "log/host_log.h"
#include "settings/settings.h"
#include "win32/handles.h"

namespace kestrova {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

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

std::optional<std::string> read_whole_file(const std::wstring& path) {
    const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > INT_MAX) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read,
                        nullptr)) {
            return std::nullopt;
        }
        if (read == 0) {
            break; // the file shrank while we read it
        }
        filled += read;
    }
    bytes.resize(filled);
    return bytes;
}

bool write_whole_file(const std::wstring& path, std::string_view bytes) {
    const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && write_all(file.get(), bytes);
}

bool replace_file_contents(const std::wstring& path, std::string_view bytes) {
    const std::wstring temporary = temporary_name_beside(path);
    win32::UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        log_to_file(win32::last_error_message(L"CreateFileW " + temporary));
        return false;
    }
    // flushed before the rename, so the name never points at content still in the cache
    if (!write_all(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
        log_to_file(win32::last_error_message(L"WriteFile " + temporary));
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    file.reset();
    // A reader elsewhere (a scanner, an editor, another instance) may hold the target open for
    // a moment without delete sharing; such a rename succeeds when tried again shortly after.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), path.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (attempt >= 19 || !is_transient_sharing_error(error)) {
            ::SetLastError(error);
            log_to_file(win32::last_error_message(L"MoveFileExW " + temporary + L" -> " + path));
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        ::Sleep(10 * (attempt + 1)); // up to about two seconds in all
    }
}

} // namespace kestrova
