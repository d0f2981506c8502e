#include "log/data_folder.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "win32/file_system.h"

namespace kestrova {

namespace {

std::mutex& data_folder_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<DataFolderMigration> installed_migration{nullptr};

} // namespace

std::wstring folder_of_module_path(std::wstring_view module_path) {
    const std::size_t last = module_path.find_last_of(L"\\/");
    if (last == std::wstring_view::npos) {
        return {};
    }
    std::wstring folder(module_path.substr(0, last));
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    // "C:\kestrova.exe" lives in the root "C:\", not in the drive-relative "C:"
    if (folder.empty() || folder.back() == L':') {
        // Puts back the separator that was found, so "C:/a.exe" gives "C:/".
        folder += module_path[last];
    }
    return folder;
}

std::wstring get_exe_folder() {
    // the player may have unpacked the program deeper than MAX_PATH: a full buffer means cut short
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size() || buffer.size() >= 32'768) {
            return folder_of_module_path(std::wstring_view(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring compute_data_folder() {
    const std::optional<std::wstring> local_app_data = win32::environment_value(L"LOCALAPPDATA");
    if (!local_app_data) {
        return get_exe_folder();
    }
    const std::filesystem::path folder = std::filesystem::path(*local_app_data) / L"Kestrova";
    std::error_code ignored;
    // A creation error is dropped, so the returned path may not exist.
    std::filesystem::create_directories(folder, ignored);
    return folder.wstring();
}

std::wstring get_data_folder() {
    static std::optional<std::wstring> known;
    const std::lock_guard lock(data_folder_mutex());
    if (!known) {
        known = compute_data_folder();
        if (const DataFolderMigration migrate = installed_migration.load()) {
            // Runs with the mutex held, so a migration must use its argument and not call
            // get_data_folder.
            migrate(*known);
        }
    }
    return *known;
}

void set_data_folder_migration(DataFolderMigration migration) noexcept {
    installed_migration.store(migration);
}

} // namespace kestrova
