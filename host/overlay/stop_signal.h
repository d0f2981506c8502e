#pragma once

// A stop request that a sleeping thread wakes for at once, so that it can wait out whole periods
// instead of waking in short slices to look at a flag.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kestrova::overlay {

class StopSignal {
public:
    void request() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        woken_.notify_all();
    }
    void reset() {
        const std::lock_guard lock(mutex_);
        stopped_ = false;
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

private:
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool stopped_ = false;
};

} // namespace kestrova::overlay
