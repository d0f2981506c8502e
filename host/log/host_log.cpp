#include "log/host_log.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "log/banner.h"
#include "log/log_tone.h"
#include "win32/handles.h"

namespace kestrova {

namespace {

// Each logger remembers the log path it resolved and the data folder it came from.
struct LogTarget {
    std::wstring folder;
    std::wstring path;
};

// Lock order: message, then data folder, then file (log_message); to_file, then data folder
// (log_to_file). log_to_file never takes the first or the third, so the two loggers never wait
// for each other. No lock is held across a console write: the console writer thread alone writes.
struct LoggerState {
    std::mutex message; // one log_message at a time: its line enters the queue and the file in one order
    std::mutex file;
    std::mutex to_file;
    LogTarget message_target; // guarded by `message`
    LogTarget file_target;    // guarded by `to_file`
};

// The console side of log_message. A console write can block for as long as the player likes (a
// selection in the console window, the Pause key, a stalled pipe), and the monitor and the capture
// must not stop with it: their lines wait in this queue, in order, for the one thread that writes.
class ConsoleWriter {
public:
    ConsoleWriter() {
        // the thread runs for the life of the process, which ends without stopping it
        std::thread([this] { run(); }).detach();
    }

    // `output` is the standard output at the time of the call: the line goes where it was sent.
    void push(HANDLE output, std::wstring text) {
        {
            const std::lock_guard lock(mutex_);
            // a console that stays blocked must not take the memory with it: log.txt keeps every line
            if (queue_.size() >= max_queued) {
                return;
            }
            queue_.push_back({output, std::move(text)});
        }
        work_.notify_one();
    }

    bool wait_idle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !writing_; });
    }

private:
    static constexpr std::size_t max_queued = 4096;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return !queue_.empty(); });
            Line line = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            write_to_output(line.output, line.text);
            lock.lock();
            writing_ = false;
            if (queue_.empty()) {
                idle_.notify_all();
            }
        }
    }

    struct Line {
        HANDLE output;
        std::wstring text;
    };
    static void write_to_output(HANDLE output, std::wstring_view text);

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Line> queue_;
    bool writing_ = false;
};

ConsoleWriter& console_writer() {
    // never destroyed: threads may still log while the process is ending
    static ConsoleWriter* const instance = new ConsoleWriter;
    return *instance;
}

LoggerState& state() {
    // never destroyed: threads may still log while the process is ending
    static LoggerState* const instance = new LoggerState;
    return *instance;
}

std::wstring timestamped_line(std::wstring_view text) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return format_log_line(now.wHour, now.wMinute, now.wSecond, text);
}

const std::wstring& resolve(LogTarget& target) {
    std::wstring folder = get_data_folder();
    if (target.path.empty() || folder != target.folder) {
        target.path = (std::filesystem::path(folder) / L"log.txt").wstring();
        target.folder = std::move(folder);
        std::error_code ignored;
        std::filesystem::create_directories(target.folder, ignored);
        win32::UniqueFile created(::CreateFileW(target.path.c_str(), FILE_APPEND_DATA,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    return target.path;
}

// FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file, and one
// WriteFile per line keeps lines whole. Wine emulates that append with a size query and a
// positioned write, so two appenders can still land on the same offset there; every write is
// therefore also made under an exclusive lock on one byte far beyond any real size (see
// log_append_lock_offset), which any appender of log.txt can take to the same effect. The lock
// needs read or write-data access, and FILE_READ_DATA keeps the append semantics intact.
void append_line(const std::wstring& path, std::wstring_view line) {
    std::string bytes = to_utf8(line);
    bytes += "\r\n";
    const win32::UniqueFile file(::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return; // dropped silently: logging must never fail its caller
    }
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(log_append_lock_offset & 0xFFFFFFFFu);
    range.OffsetHigh = static_cast<DWORD>(log_append_lock_offset >> 32);
    // without the lock (a file system that has none) the line is still written
    const bool locked = ::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (locked) {
        ::UnlockFileEx(file.get(), 0, 1, 0, &range);
    }
}

bool is_console(HANDLE output) {
    DWORD mode = 0;
    return ::GetConsoleMode(output, &mode) != 0;
}

// Output redirected to a file or pipe has no colours and no WriteConsoleW; it gets the same text
// as UTF-8 so that a redirected run still shows what happened.
void write_redirected(HANDLE output, std::wstring_view text) {
    std::string bytes = to_utf8(text);
    bytes += "\r\n";
    DWORD written = 0;
    ::WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void write_console(HANDLE output, std::wstring_view text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const WORD saved = ::GetConsoleScreenBufferInfo(output, &info) ? info.wAttributes : 0;
    const LogTone tone = tone_of(text);
    if (tone != LogTone::neutral) {
        ::SetConsoleTextAttribute(output, tone_attributes(tone, saved));
    }
    const std::wstring shown = console_glyphs(text);
    DWORD written = 0;
    ::WriteConsoleW(output, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    ::WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
    if (tone != LogTone::neutral) {
        ::SetConsoleTextAttribute(output, saved);
    }
}

void ConsoleWriter::write_to_output(HANDLE output, std::wstring_view text) {
    if (is_console(output)) {
        write_console(output, text);
    } else {
        write_redirected(output, text);
    }
}

} // namespace

bool wait_for_console_log(std::chrono::milliseconds timeout) noexcept {
    try {
        return console_writer().wait_idle(timeout);
    } catch (...) {
        return false;
    }
}

std::wstring format_log_line(unsigned hour, unsigned minute, unsigned second, std::wstring_view text) {
    wchar_t stamp[32] = {};
    std::swprintf(stamp, std::size(stamp), L"[%02u:%02u:%02u] ", hour, minute, second);
    std::wstring line(stamp);
    line.append(text);
    return line;
}

void log_message(std::wstring_view text) noexcept {
    try {
        const std::wstring line = timestamped_line(text);
        ::OutputDebugStringW((line + L"\n").c_str());

        LoggerState& s = state();
        const std::lock_guard message_lock(s.message);
        const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
        if (output == nullptr || output == INVALID_HANDLE_VALUE) {
            return;
        }
        console_writer().push(output, std::wstring(text));

        const std::wstring& path = resolve(s.message_target);
        if (begins_with_banner_row(text)) {
            return;
        }
        const std::lock_guard file_lock(s.file);
        append_line(path, line);
    } catch (...) {
        // out of memory while building a line: the line is lost, the caller is not
    }
}

void log_to_file(std::wstring_view text) noexcept {
    try {
        const std::wstring line = timestamped_line(text);
        LoggerState& s = state();
        const std::lock_guard lock(s.to_file);
        append_line(resolve(s.file_target), line);
    } catch (...) {
    }
}

} // namespace kestrova
