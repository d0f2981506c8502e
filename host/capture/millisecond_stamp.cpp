/*
 * Turns the system clock into decimal stamps that rise strictly, by advancing one atomic value
 * shared by the whole process.
 */
#include "capture/millisecond_stamp.h"

#include <windows.h>

#include <atomic>

namespace kestrova {

std::wstring millisecond_stamp() {
    static std::atomic<std::uint64_t> last{0};
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t reading =
        ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
    std::uint64_t previous = last.load();
    std::uint64_t stamp = next_stamp(previous, reading);
    // A failed exchange reloads previous with the value now stored, so the stamp is worked out
    // again from it: a reading of 500 with 500 already stored gives 501.
    while (!last.compare_exchange_weak(previous, stamp)) {
        stamp = next_stamp(previous, reading);
    }
    return std::to_wstring(stamp);
}

} // namespace kestrova
