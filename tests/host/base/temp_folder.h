/*
 * Gives a test its own scratch directory for the lifetime of one object. The error_code overloads
 * keep construction and destruction from throwing on file system errors, so a failure shows only
 * when the path is used.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestrova::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        path_ = std::filesystem::temp_directory_path(ec) /
                (L"kestrova-base-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(counter++));
        // Windows reuses process ids, so a run that ended without the destructor may have left a
        // folder of this name.
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    [[nodiscard]] std::wstring file(const wchar_t* name) const { return (path_ / name).wstring(); }

private:
    std::filesystem::path path_;
};

} // namespace kestrova::test
