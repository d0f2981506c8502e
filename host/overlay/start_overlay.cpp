#include <array>
#include <memory>
#include <mutex>

#include "log/host_log.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_launch.h"
#include "overlay/overlay_thread.h"
#include "settings/settings.h"
#include "win32/handles.h"

namespace kestrova::overlay {
namespace {

constexpr DWORD quit_wait_ms = 5000;
constexpr DWORD close_wait_ms = 2000;

// Only starters replace the overlay thread, one at a time: the main thread (F1, F2) and the
// battle monitor may both start one at once, and exactly one must remain.
std::mutex& start_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The thread handle of the running overlay, owned by the starters.
win32::UniqueThread& owned_thread() {
    static win32::UniqueThread thread;
    return thread;
}

bool still_running(HANDLE thread, DWORD wait_ms) {
    return ::WaitForSingleObject(thread, wait_ms) == WAIT_TIMEOUT;
}

void stop_overlay_thread(HANDLE thread, DWORD id) {
    if (!still_running(thread, 0)) {
        return;
    }
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    if (!still_running(thread, quit_wait_ms)) {
        return;
    }
    for (const wchar_t* title : {allies_window_title, enemies_window_title}) {
        if (const HWND window = ::FindWindowW(overlay_window_class, title)) {
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    if (still_running(thread, close_wait_ms)) {
        log_to_file(L"Overlay thread did not stop; terminating it");
        ::TerminateThread(thread, 1);
    }
}

struct RestartingFlag {
    RestartingFlag() noexcept { overlay_restarting().exchange(1); }
    RestartingFlag(const RestartingFlag&) = delete;
    RestartingFlag& operator=(const RestartingFlag&) = delete;
    ~RestartingFlag() { overlay_restarting().exchange(0); }
};

} // namespace

void start_overlay(const OverlayLaunch& launch) {
    const std::lock_guard lock(start_mutex());
    const RestartingFlag restarting;
    win32::UniqueThread& thread = owned_thread();
    if (thread) {
        stop_overlay_thread(thread.get(), current_overlay_thread().id);
    }
    publish_overlay_thread({});
    thread.reset();

    const win32::UniqueEvent queue_ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto start = std::make_unique<OverlayThreadStart>(OverlayThreadStart{launch, queue_ready.get()});
    DWORD id = 0;
    thread.reset(::CreateThread(nullptr, 0, &overlay_thread_main, start.get(), 0, &id));
    if (!thread) {
        log_to_file(win32::last_error_message(L"CreateThread (overlay)"));
        return;
    }
    static_cast<void>(start.release()); // the thread frees it
    // published once the thread can receive posts; a thread that ends first is published too,
    // so that the next start finds and closes it
    const std::array<HANDLE, 2> either{queue_ready.get(), thread.get()};
    ::WaitForMultipleObjects(static_cast<DWORD>(either.size()), either.data(), FALSE, quit_wait_ms);
    publish_overlay_thread({thread.get(), id});
}

void start_overlay_with_settings(const std::wstring& players_file, const std::wstring& monitored_folder) {
    const OverlaySettings settings = read_overlay_settings();
    OverlayLaunch launch;
    launch.players_file = players_file;
    launch.recording_folder = monitored_folder;
    launch.settings_file = config_path();
    launch.sort_mode = settings.sort_mode;
    launch.nick_length = settings.max_nick_chars;
    start_overlay(launch);
}

} // namespace kestrova::overlay
