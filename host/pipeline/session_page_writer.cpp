#include "pipeline/session_page_writer.h"

#include <atomic>

#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/session_page.h"
#include "win32/error_text.h"
#include "win32/file_system.h"
#include "win32/handles.h"

namespace kestrova::pipeline {

SessionPageWriter::SessionPageWriter(std::wstring path, WriteFile write, TellFailure tell)
    : path_(std::move(path)), write_(std::move(write)), tell_(std::move(tell)), thread_([this] { run(); }) {}

SessionPageWriter::~SessionPageWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true; // what waits is still written: the thread ends once nothing does
    }
    wake_.notify_all();
    thread_.join();
}

void SessionPageWriter::show(const core_session& figures) {
    hand_over(session_page_html(figures, session_page_texts()));
}

void SessionPageWriter::show_start() {
    {
        const std::lock_guard lock(mutex_);
        if (shown_) {
            return;
        }
    }
    hand_over(session_page_html(std::nullopt, session_page_texts()));
}

void SessionPageWriter::hand_over(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(text);
        shown_ = true;
    }
    wake_.notify_all();
}

void SessionPageWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void SessionPageWriter::run() {
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return waiting_.has_value() || stopping_; });
            if (!waiting_) {
                return;
            }
            text = std::move(*waiting_);
            waiting_.reset();
            writing_ = true;
        }
        const DWORD error = write_(path_, text);
        bool tell = false;
        {
            const std::lock_guard lock(mutex_);
            writing_ = false;
            tell = error != 0 && !told_;
            told_ = told_ || error != 0;
        }
        if (tell && tell_) {
            tell_(path_, error);
        }
        idle_.notify_all();
    }
}

DWORD SessionPageWriter::write_page_file(const std::wstring& path, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    const std::wstring temporary =
        path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
    {
        const win32::UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return ::GetLastError();
        }
        if (!win32::write_all(file.get(),
                              {reinterpret_cast<const unsigned char*>(text.data()), text.size()})) {
            const DWORD error = ::GetLastError();
            ::DeleteFileW(temporary.c_str());
            return error;
        }
    }
    // a browser source re-reading the page at that moment may hold it briefly: a few short tries
    DWORD error = 0;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), path.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
            error != ERROR_LOCK_VIOLATION) {
            break;
        }
        ::Sleep(static_cast<DWORD>(10 * attempt));
    }
    ::DeleteFileW(temporary.c_str());
    return error;
}

void SessionPageWriter::log_page_failure(const std::wstring& path, DWORD error) {
    log_message(tr_filled(key::session_page_not_written,
                          {{L"{path}", path}, {L"{error}", win32::win32_error_text(error)}}));
}

} // namespace kestrova::pipeline
