// fake-game --replays-folder DIR --nick NICK --recording FILE [--client wotb|tanksblitz]
//           [--write-seconds S] [--hold-seconds H] [--stop-after-bytes N] [--gap-seconds G]
//
// Behaves like the game during one battle: creates the recording folder and its live file, holds
// the file open for writing with read, write and delete shared, writes FILE's bytes in chunks
// spread over S seconds (flushing each), keeps the file open H more seconds, then closes it and
// removes the recording folder. Prints "live: <path>" once the file exists and "ended" at the end.
// With a gap, the live file first holds 8 zero bytes for a second (long enough to be seen as a
// battle, and no recording), is then deleted for G seconds (the folder stays), prints "gap ended"
// when it is created again, and is written as above.
// Exit code 0; 1 when a file cannot be read or written; 2 on bad arguments.

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "arguments.h"

namespace {

using kestrova::fake_game::Arguments;

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr double chunk_period_seconds = 0.1;
constexpr double gap_start_seconds = 1.0;

// The owner of the live file's handle, so every path out of main closes it.
class File {
public:
    explicit File(HANDLE handle) noexcept : handle_(handle) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ~File() { close(); }
    [[nodiscard]] bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const noexcept { return handle_; }
    void close() noexcept {
        if (valid()) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE handle_;
};

void print_line(const std::wstring& text) {
    const std::wstring line = text + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                          nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                nullptr);
}

void sleep_seconds(double seconds) {
    ::Sleep(static_cast<DWORD>(seconds * 1000));
}

bool read_recording(const std::wstring& path, std::vector<char>& bytes) {
    std::ifstream input(std::filesystem::path(path), std::ios::binary);
    if (!input) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    return !input.bad();
}

bool write_chunk(HANDLE file, const char* bytes, std::size_t size) {
    DWORD written = 0;
    return ::WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size &&
           ::FlushFileBuffers(file);
}

// A reader that still has the live file open (with delete sharing) keeps it, and so the folder,
// in place until it lets go where deletes are not immediate (older Windows, Wine): try again briefly.
bool remove_recording_folder(const std::filesystem::path& folder) {
    constexpr int attempts = 100;
    constexpr DWORD pause_ms = 50;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!std::filesystem::exists(folder, error)) {
            return true;
        }
        ::Sleep(pause_ms);
    }
    return false;
}

// the game's own sharing: readers may copy the file, and the folder may be removed under it
File create_live_file(const std::filesystem::path& live) {
    File file(::CreateFileW(live.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        print_line(L"cannot create " + live.wstring() + L" (error " + std::to_wstring(::GetLastError()) +
                   L")");
    }
    return file;
}

int play(const Arguments& arguments) {
    std::vector<char> bytes;
    if (!read_recording(arguments.recording, bytes)) {
        print_line(L"cannot read " + arguments.recording);
        return exit_failure;
    }
    if (arguments.stop_after_bytes && *arguments.stop_after_bytes < bytes.size()) {
        bytes.resize(static_cast<std::size_t>(*arguments.stop_after_bytes));
    }

    const std::filesystem::path folder = std::filesystem::path(arguments.replays_folder) /
                                         kestrova::fake_game::recording_folder_name(arguments);
    const std::filesystem::path live = folder / kestrova::fake_game::live_file_name(arguments.client);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    File file = create_live_file(live);
    if (!file.valid()) {
        return exit_failure;
    }
    print_line(L"live: " + live.wstring());
    if (arguments.gap_seconds > 0) {
        // a start that is no recording (a copy of it fails at once and lets the file go), then no
        // file at all
        const std::vector<char> stub(8, '\0');
        if (!write_chunk(file.get(), stub.data(), stub.size())) {
            print_line(L"cannot write " + live.wstring());
            return exit_failure;
        }
        sleep_seconds(gap_start_seconds);
        file.close();
        if (!::DeleteFileW(live.c_str())) {
            print_line(L"cannot delete " + live.wstring());
            return exit_failure;
        }
        sleep_seconds(arguments.gap_seconds);
        file = create_live_file(live);
        if (!file.valid()) {
            return exit_failure;
        }
        print_line(L"gap ended");
    }

    const std::size_t chunks =
        std::max<std::size_t>(1, static_cast<std::size_t>(arguments.write_seconds / chunk_period_seconds));
    const std::size_t chunk_size = (bytes.size() + chunks - 1) / chunks;
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk_size) {
        const std::size_t size = std::min(chunk_size, bytes.size() - offset);
        if (!write_chunk(file.get(), bytes.data() + offset, size)) {
            print_line(L"cannot write " + live.wstring());
            return exit_failure;
        }
        sleep_seconds(arguments.write_seconds / static_cast<double>(chunks));
    }

    sleep_seconds(arguments.hold_seconds);
    file.close();
    if (!remove_recording_folder(folder)) {
        print_line(L"cannot remove " + folder.wstring());
        return exit_failure;
    }
    print_line(L"ended");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> words(argv + 1, argv + argc);
    const std::optional<Arguments> arguments = kestrova::fake_game::parse_arguments(words);
    if (!arguments) {
        print_line(
            L"usage: fake-game --replays-folder DIR --nick NICK --recording FILE [--client wotb|tanksblitz]"
            L" [--write-seconds S] [--hold-seconds H] [--stop-after-bytes N] [--gap-seconds G]");
        return exit_usage;
    }
    return play(*arguments);
}
