#include "overlay/overlay_thread.h"

#include <array>

#include "log/host_log.h"
#include "overlay/overlay_app.h"
#include "win32/error_text.h"

namespace kestrova::overlay {
namespace {

constexpr DWORD close_wait_ms = 2000;
constexpr DWORD terminate_wait_ms = 1000;

bool still_running(HANDLE thread, DWORD wait_ms) {
    return ::WaitForSingleObject(thread, wait_ms) == WAIT_TIMEOUT;
}

DWORD as_wait_ms(std::chrono::milliseconds timeout) {
    return static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0));
}

void close_thread_windows(DWORD id) {
    ::EnumThreadWindows(
        id,
        [](HWND window, LPARAM) -> BOOL {
            ::PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        0);
}

// A launch record with events and a stop signal of its own, shared with the thread, so that a
// thread slower than our wait still signals a live event.
std::unique_ptr<OverlayThreadStart> new_start_record(const OverlayLaunch& launch) {
    return std::make_unique<OverlayThreadStart>(OverlayThreadStart{
        launch, std::make_shared<win32::UniqueEvent>(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        std::make_shared<StopSignal>(),
        std::make_shared<win32::UniqueEvent>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))});
}

// Whether the thread took its launch (set the record's event) before it ended or the wait ran out.
bool launch_taken(const OverlayThreadStart& record, HANDLE thread, std::chrono::milliseconds timeout) {
    const std::array<HANDLE, 2> either{record.queue_ready->get(), thread};
    return ::WaitForMultipleObjects(static_cast<DWORD>(either.size()), either.data(), FALSE,
                                    as_wait_ms(timeout)) == WAIT_OBJECT_0;
}

// Sets a flag for as long as it lives, however the scope is left.
class FlagRaised {
public:
    explicit FlagRaised(std::atomic<bool>& flag) noexcept : flag_(flag) { flag_.store(true); }
    FlagRaised(const FlagRaised&) = delete;
    FlagRaised& operator=(const FlagRaised&) = delete;
    ~FlagRaised() { flag_.store(false); }

private:
    std::atomic<bool>& flag_;
};

} // namespace

OverlayThread::~OverlayThread() {
    stop();
}

void OverlayThread::start(const OverlayLaunch& launch) {
    const std::lock_guard turn(turn_mutex_);
    const FlagRaised restarting(restarting_);
    // a running thread takes the launch over on the windows it has: making two windows costs more
    // than the rest of a capture's work after the export
    if (relaunch_running(launch)) {
        return;
    }
    stop_turn_taken(quit_timeout);

    auto record = new_start_record(launch);
    const OverlayThreadStart shared = *record; // the record itself is the thread's once it runs
    DWORD id = 0;
    win32::UniqueThread thread(::CreateThread(nullptr, 0, &overlay_thread_main, record.get(), 0, &id));
    if (!thread) {
        log_to_file(win32::last_error_message(L"CreateThread (overlay)"));
        return;
    }
    static_cast<void>(record.release()); // the thread frees it
    // kept once the thread can receive posts; a thread that ends first is kept too, so that the
    // next start finds and closes it
    static_cast<void>(launch_taken(shared, thread.get(), quit_timeout));
    const std::lock_guard state(state_mutex_);
    handle_ = std::move(thread);
    id_ = id;
    watcher_stop_ = shared.watcher_stop;
    rows_painted_ = shared.rows_painted;
}

bool OverlayThread::relaunch_running(const OverlayLaunch& launch) {
    HANDLE thread = nullptr;
    DWORD id = 0;
    {
        const std::lock_guard state(state_mutex_);
        thread = handle_.get();
        id = id_;
    }
    // only turn holders change the handle, so it stays open meanwhile
    if (thread == nullptr || !still_running(thread, 0)) {
        return false;
    }
    auto record = new_start_record(launch);
    const OverlayThreadStart shared = *record;
    if (::PostThreadMessageW(id, msg_relaunch, 0, reinterpret_cast<LPARAM>(record.get())) == FALSE) {
        return false;
    }
    // posted: the thread frees it, or it goes with a thread that ends, or is ended, before taking it
    static_cast<void>(record.release());
    if (!launch_taken(shared, thread, quit_timeout)) {
        return false; // ended, or stuck in its loop: the caller replaces it by a new thread
    }
    const std::lock_guard state(state_mutex_);
    watcher_stop_ = shared.watcher_stop;
    rows_painted_ = shared.rows_painted;
    return true;
}

bool OverlayThread::wait_for_rows(std::chrono::milliseconds timeout) const {
    std::shared_ptr<win32::UniqueEvent> painted;
    {
        const std::lock_guard state(state_mutex_);
        painted = rows_painted_;
    }
    // shared, so a thread replaced while we wait leaves a live event behind
    return painted && *painted && ::WaitForSingleObject(painted->get(), as_wait_ms(timeout)) == WAIT_OBJECT_0;
}

void OverlayThread::stop(std::chrono::milliseconds timeout) {
    const std::lock_guard turn(turn_mutex_);
    stop_turn_taken(timeout);
}

void OverlayThread::stop_turn_taken(std::chrono::milliseconds timeout) {
    HANDLE thread = nullptr;
    DWORD id = 0;
    {
        const std::lock_guard state(state_mutex_);
        thread = handle_.get();
        id = id_;
    }
    // only turn holders change the handle, so it stays open while we wait on it outside the lock
    if (thread != nullptr && still_running(thread, 0)) {
        ::PostThreadMessageW(id, WM_QUIT, 0, 0);
        if (still_running(thread, as_wait_ms(timeout))) {
            close_thread_windows(id);
            if (still_running(thread, close_wait_ms)) {
                log_to_file(L"Overlay thread did not stop; terminating it");
                watcher_stop_->request();
                ::TerminateThread(thread, 1);
                ::WaitForSingleObject(thread, terminate_wait_ms);
            }
        }
    }
    const std::lock_guard state(state_mutex_);
    handle_.reset();
    id_ = 0;
    watcher_stop_.reset();
    rows_painted_.reset();
}

bool OverlayThread::post(const OverlayMessage& message) const noexcept {
    // under the lock: the handle stays open meanwhile, so the id cannot name a newer thread
    const std::lock_guard state(state_mutex_);
    return handle_ && id_ != 0 && post_to_thread(id_, message);
}

bool OverlayThread::post_session_line(std::wstring line) const {
    auto text = std::make_unique<std::wstring>(std::move(line));
    const std::lock_guard state(state_mutex_);
    if (!handle_ || id_ == 0 ||
        ::PostThreadMessageW(id_, msg_session_line, 0, reinterpret_cast<LPARAM>(text.get())) == FALSE) {
        return false;
    }
    // posted: the thread frees it, also when it ends before taking it
    static_cast<void>(text.release());
    return true;
}

bool OverlayThread::running() const noexcept {
    const std::lock_guard state(state_mutex_);
    return handle_ && still_running(handle_.get(), 0);
}

DWORD OverlayThread::id() const noexcept {
    const std::lock_guard state(state_mutex_);
    return id_;
}

} // namespace kestrova::overlay
