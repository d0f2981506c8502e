#include "text/whole_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "text/path_text.h"

namespace kestrova::core {
namespace {

struct TemporaryFile {
    std::filesystem::path path;
    std::ofstream stream;
};

// A new file in the folder of `path`, named after it with a random suffix that no one else uses.
std::expected<TemporaryFile, std::string> create_temporary_beside(const std::filesystem::path& path,
                                                                  std::string_view what) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x%04x.tmp", entropy(), entropy(), counter++ & 0xFFFF);
    std::filesystem::path candidate = path;
    candidate += suffix;
    std::ofstream stream(candidate, std::ios::binary | std::ios::trunc);
    if (!stream) {
        return std::unexpected("cannot create the " + std::string(what) + " " + quoted_path(path) + ": " +
                               std::generic_category().message(errno));
    }
    return TemporaryFile{std::move(candidate), std::move(stream)};
}

// Replaces `target` by `source` in one step, so that readers see the old file or the new one.
std::expected<void, std::string> replace_file(const std::filesystem::path& source,
                                              const std::filesystem::path& target) {
#ifdef _WIN32
    // A reader that opened the file without delete sharing (an antivirus scanner, the overlay's
    // watcher at an unlucky moment) refuses the replace until it lets go, which is soon: the
    // replace is tried again for about two seconds (waits of 10, 20, ... 190 ms).
    constexpr int attempts = 20;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            break;
        }
        const DWORD error = ::GetLastError();
        const bool held =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held || attempt == attempts) {
            return std::unexpected(std::system_category().message(static_cast<int>(error)));
        }
        ::Sleep(static_cast<DWORD>(10 * attempt));
    }
#else
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        return std::unexpected(std::generic_category().message(errno));
    }
#endif
    return {};
}

} // namespace

std::expected<void, std::string> write_file_whole(const std::filesystem::path& path, std::string_view text,
                                                  std::string_view what) {
    auto temporary = create_temporary_beside(path, what);
    if (!temporary) {
        return std::unexpected(std::move(temporary.error()));
    }
    auto& [temporary_path, file] = *temporary;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
        const int code = errno;
        std::error_code ignored;
        std::filesystem::remove(temporary_path, ignored);
        return std::unexpected("cannot write the " + std::string(what) + " " + quoted_path(path) + ": " +
                               std::generic_category().message(code));
    }
    if (auto replaced = replace_file(temporary_path, path); !replaced) {
        std::error_code ignored;
        std::filesystem::remove(temporary_path, ignored);
        return std::unexpected("cannot replace the " + std::string(what) + " " + quoted_path(path) + ": " +
                               replaced.error());
    }
    return {};
}

} // namespace kestrova::core
