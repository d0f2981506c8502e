#include "log/core_log.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <mutex>
#include <string>

#include "config/data_folder.h"

namespace kestrova::core {

namespace {

std::string as_line(std::string_view message) {
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message);
    line.push_back('\n');
    return line;
}

#ifdef _WIN32

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

void append_line(std::string_view message) {
    const auto folder = core_data_folder();
    if (!folder) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    const auto file = *folder / L"log.txt";
    // FILE_APPEND_DATA alone makes every WriteFile land at the end of the file, so lines written by the
    // host and by concurrent exports never overwrite each other; sharing lets those writers in.
    const FileHandle log(CreateFileW(file.c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log.valid()) {
        return;
    }
    const auto line = as_line(message);
    DWORD written = 0;
    WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

#else

void append_line(std::string_view message) {
    const auto folder = core_data_folder();
    if (!folder) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    const auto file = *folder / "log.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    // one write per line: O_APPEND keeps concurrent lines whole
    const auto line = as_line(message);
    while (::write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

#endif

} // namespace

void core_log(std::string_view message) noexcept {
    // one line at a time within the process: the tank pass logs from several threads, and Wine's
    // appends (unlike Windows') lose lines that are written at the same moment
    static std::mutex one_line_at_a_time;
    try {
        const std::lock_guard lock(one_line_at_a_time);
        append_line(message);
    } catch (...) {
        // logging must never disturb the work being logged
    }
}

} // namespace kestrova::core
