#pragma once

// The services allow each application id 10 requests per second, counted where they arrive, whatever
// sent them: the career export, the tank pass, the encyclopedia and the id check share this one
// pacer, so that an F1 export beside the monitor's, or beside a tank pass, keeps within it too.

#include <chrono>
#include <string_view>

namespace kestrova::core {

// A tenth more room than 100 ms keeps a request that is sent late from arriving close behind the next.
inline constexpr std::chrono::milliseconds request_spacing{110};

// Waits for the next start of a request with `application_id`, at least request_spacing after the one
// booked before it in this process, and books it. When that start would fall after `deadline`, books
// nothing and returns false at once.
bool wait_for_request_turn(std::string_view application_id, std::chrono::steady_clock::time_point deadline =
                                                                std::chrono::steady_clock::time_point::max());

} // namespace kestrova::core
