#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// The stamp after `previous` for a clock reading of `now`: the reading itself when it has moved
// on, otherwise previous + 1, so that no two stamps of a process are ever equal or go backwards.
constexpr std::uint64_t next_stamp(std::uint64_t previous, std::uint64_t now) noexcept {
    return now > previous ? now : previous + 1;
}

// The system time in ms since 1601-01-01 UTC as decimal text, strictly increasing within the
// process (two captures in one millisecond still get distinct copy and players file names).
// Thread-safe.
std::wstring millisecond_stamp();

} // namespace kestrova
