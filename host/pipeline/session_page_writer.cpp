/*
 * Passes page texts through a single slot, waiting_, to one thread that does the writing. show and
 * show_start build the HTML on the caller's thread and hand_over puts it into the slot; run takes
 * it out and writes it with no lock held. mutex_ guards the slot and the flags, wake_ announces a
 * new text or the stop, and idle_ announces a finished write to flush.
 */
#include "pipeline/session_page_writer.h"

#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/session_page.h"
#include "settings/settings.h"
#include "win32/error_text.h"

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
    // Both parts are needed: run empties the slot before it writes, so an empty slot alone would
    // look idle in the middle of a write.
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void SessionPageWriter::run() {
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return waiting_.has_value() || stopping_; });
            // Looks at the slot, not at stopping_: with both set, the text is written first and
            // the next round finds the slot empty and ends.
            if (!waiting_) {
                return;
            }
            text = std::move(*waiting_);
            waiting_.reset();
            // Set under the lock that emptied the slot, so flush cannot see a moment with neither.
            writing_ = true;
        }
        const DWORD error = write_(path_, text);
        bool tell = false;
        {
            const std::lock_guard lock(mutex_);
            writing_ = false;
            // told_ stays set after the first failure; a later success does not make the next
            // failure heard again.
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
    // quietly: a page that cannot be written is told once, by the writer, not at every battle
    return replace_file_contents_quietly(path, text).error;
}

void SessionPageWriter::log_page_failure(const std::wstring& path, DWORD error) {
    log_message(tr_filled(key::session_page_not_written,
                          {{L"{path}", path}, {L"{error}", win32::win32_error_text(error)}}));
}

} // namespace kestrova::pipeline
