/*
 * Spaces out requests per application id across all threads of the process, through one locked map
 * that holds the earliest free start for each id.
 */
#include "stats/request_pacer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kestrova::core {

bool wait_for_request_turn(std::string_view application_id, std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    // never destroyed: a request may still be sent while the process ends
    static auto& mutex = *new std::mutex;
    static auto& next = *new std::map<std::string, Clock::time_point, std::less<>>;
    Clock::time_point slot;
    {
        const std::lock_guard lock(mutex);
        auto it = next.find(application_id);
        if (it == next.end()) {
            it = next.emplace(std::string(application_id), Clock::time_point{}).first;
        }
        slot = std::max(Clock::now(), it->second);
        if (slot > deadline) {
            return false;
        }
        // Booked under the lock but slept outside it, so other callers can book meanwhile: three
        // calls at one moment start after 0, 110 and 220 ms.
        it->second = slot + request_spacing;
    }
    std::this_thread::sleep_until(slot);
    return true;
}

} // namespace kestrova::core
