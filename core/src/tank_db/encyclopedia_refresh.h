#pragma once

#include <chrono>

#include "publisher.h"

namespace kestrova::core {

// A day: the publisher's encyclopedia is asked at most this often, and a cached answer younger than this
// is used without asking.
inline constexpr std::chrono::hours encyclopedia_refresh_interval{24};

// Reads the publisher's cached encyclopedia answer from the data folder once per process, and starts one
// background request for a new one when the cache is missing, unreadable or a day old and an
// application id is configured. Never waits for the network.
void refresh_encyclopedia_when_due(Publisher publisher);

// Waits until a refresh that is under way has finished (the process's exit waits the same way).
void wait_for_encyclopedia_refresh();

} // namespace kestrova::core
