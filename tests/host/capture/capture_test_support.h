#pragma once

// Shared by the capture tests: the build's fixture files, small file writers and the log the
// code under test appends to (a private LOCALAPPDATA, see test_data_folder.h).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "../test_data_folder.h"
#include "l10n/localization.h"
#include "log/utf8.h"
#include "temp_folder.h"

namespace kestrova::test {

inline std::filesystem::path capture_fixture(std::wstring_view name) {
    return std::filesystem::path(KESTROVA_CAPTURE_FIXTURES) / name;
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets a file's or folder's last write time, in ms since 1970.
inline bool set_write_time_ms(const std::filesystem::path& path, std::uint64_t unix_ms) {
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::uint64_t ticks = (unix_ms + 11'644'473'600'000ull) * 10'000;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool set = ::SetFileTime(handle, nullptr, nullptr, &time) != FALSE;
    ::CloseHandle(handle);
    return set;
}

// log.txt lines without their "[hh:mm:ss] " stamps.
inline std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream input(process_data_folder() / "log.txt", std::ios::binary);
    for (std::string line; std::getline(input, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line.size() > 11 ? line.substr(11) : line);
    }
    return lines;
}

// The log lines written since `start` (a count taken from log_lines().size()).
inline std::vector<std::string> log_lines_since(std::size_t start) {
    std::vector<std::string> lines = log_lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(start, lines.size())));
    return lines;
}

inline bool contains(const std::vector<std::string>& lines, std::string_view wanted) {
    for (const std::string& line : lines) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

inline std::vector<std::wstring> file_names(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// English texts, so that log lines can be compared; a private data folder for the log.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        build_text_table(Language::english);
        log_start_ = log_lines().size();
    }
    [[nodiscard]] std::vector<std::string> new_log_lines() const { return log_lines_since(log_start_); }

private:
    std::size_t log_start_ = 0;
};

} // namespace kestrova::test
