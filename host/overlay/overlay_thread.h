#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "overlay/overlay_launch.h"
#include "overlay/overlay_messages.h"
#include "overlay/stop_signal.h"
#include "win32/handles.h"

namespace kestrova::overlay {

// The one owner of the overlay thread: its handle, its id, its watcher's stop signal and the event
// it sets once its queue exists. The hotkey loop, the menus, the F1 capture and the battle monitor
// use it from their own threads; nobody else ever closes the handle.
class OverlayThread {
public:
    static constexpr std::chrono::milliseconds quit_timeout{5000};

    OverlayThread() = default;
    OverlayThread(const OverlayThread&) = delete;
    OverlayThread& operator=(const OverlayThread&) = delete;
    // Stops a running overlay thread.
    ~OverlayThread();

    // Shows `launch`: a running overlay thread takes it over on its windows, else a new thread
    // starts on it. Starters take turns, so at most one overlay thread remains however many threads
    // start one at once.
    void start(const OverlayLaunch& launch);

    // Ends the running overlay thread: WM_QUIT, then after `timeout` WM_CLOSE to its windows, and at
    // last TerminateThread (its watcher is told to stop first, so it does not outlive the thread).
    void stop(std::chrono::milliseconds timeout = quit_timeout);

    // Posts a thread message to the overlay thread while one runs; false (nothing posted) otherwise.
    // A post that reaches a thread which is just ending is lost without harm.
    bool post(const OverlayMessage& message) const noexcept;
    // The session's new line for the overlay shown now (msg_session_line); false when none runs.
    bool post_session_line(std::wstring line) const;

    // Whether an overlay thread exists and has not ended yet.
    [[nodiscard]] bool running() const noexcept;

    // The running thread's id, 0 when there is none.
    [[nodiscard]] DWORD id() const noexcept;

    // Waits until the running overlay thread has painted a player's row, at most `timeout`; false
    // when it has not (no thread, a status only, or not yet).
    bool wait_for_rows(std::chrono::milliseconds timeout) const;

    // True while a start is under way; F2 presses are ignored meanwhile.
    [[nodiscard]] bool restarting() const noexcept { return restarting_.load(); }

private:
    void stop_turn_taken(std::chrono::milliseconds timeout);
    // Hands `launch` to the running thread, which shows it on its own windows; false (nothing
    // changed) when no thread runs or it did not take the launch in time.
    bool relaunch_running(const OverlayLaunch& launch);

    std::mutex turn_mutex_;          // one start or stop at a time
    mutable std::mutex state_mutex_; // the handle and the id, read and changed together
    win32::UniqueThread handle_;
    DWORD id_ = 0;
    std::shared_ptr<StopSignal> watcher_stop_;
    std::shared_ptr<win32::UniqueEvent> rows_painted_;
    std::atomic<bool> restarting_{false};
};

} // namespace kestrova::overlay
