#pragma once

// A stop request that a sleeping thread wakes for at once, so that it can wait out whole periods
// instead of waking in short slices to look at a flag. Its event lets a thread wait for the stop and
// for other handles (folder changes) at once.

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win32/handles.h"

namespace kestrova::overlay {

class StopSignal {
public:
    StopSignal() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    void request() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            ::SetEvent(event_.get());
        }
        woken_.notify_all();
    }
    void reset() {
        const std::lock_guard lock(mutex_);
        stopped_ = false;
        ::ResetEvent(event_.get());
    }
    [[nodiscard]] bool requested() const {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }
    // Sleeps for `period` or until a stop is requested; true when it was.
    bool wait_for(std::chrono::milliseconds period) {
        std::unique_lock lock(mutex_);
        return woken_.wait_for(lock, period, [this] { return stopped_; });
    }
    // Set once a stop is requested (manual reset: it stays set).
    [[nodiscard]] HANDLE event() const noexcept { return event_.get(); }

private:
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    win32::UniqueEvent event_;
    bool stopped_ = false;
};

} // namespace kestrova::overlay
