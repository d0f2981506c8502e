#pragma once

// Keeps session.html up to date on a thread of its own, so that no capture, overlay or session
// thread ever waits for the disk: each new text replaces the one still waiting, and only the latest
// is written, whole, then renamed over the page.

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <kestrova/core.h>

namespace kestrova::pipeline {

class SessionPageWriter {
public:
    // Writes `text` to `path` whole; 0 or the Win32 error of the step that failed.
    using WriteFile = std::function<DWORD(const std::wstring& path, const std::string& text)>;
    // Hears the first failure only: one line, not one per battle.
    using TellFailure = std::function<void(const std::wstring& path, DWORD error)>;

    explicit SessionPageWriter(std::wstring path, WriteFile write = write_page_file,
                               TellFailure tell = log_page_failure);
    SessionPageWriter(const SessionPageWriter&) = delete;
    SessionPageWriter& operator=(const SessionPageWriter&) = delete;
    // Writes what is still waiting, then stops.
    ~SessionPageWriter();

    // The session's figures (labels in the current language); returns at once.
    void show(const core_session& figures);
    // The session's first battle: the page with no battle yet, unless it already shows figures.
    void show_start();
    // Waits until every text handed over so far is written (or failed).
    void flush();

    static DWORD write_page_file(const std::wstring& path, const std::string& text);
    static void log_page_failure(const std::wstring& path, DWORD error);

private:
    void hand_over(std::string text);
    void run();

    std::wstring path_;
    WriteFile write_;
    TellFailure tell_;
    std::mutex mutex_;
    // plain condition variables and a flag: mingw's stop-token waits can hang at the stop
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool stopping_ = false;
    std::optional<std::string> waiting_;
    bool writing_ = false;
    bool shown_ = false;  // something was handed over in this Run
    bool told_ = false;   // a failure was told
    std::jthread thread_; // last: it starts once the members it uses exist
};

} // namespace kestrova::pipeline
