#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "players/player_record.h"
#include "publisher.h"

namespace kestrova::core {

// Waits between a failed attempt and the next one. The loop reads no clock of its own (each request's
// deadline lives in the HTTP client), so the pause is all a caller needs to replace to make retries
// cost no time.
using RetryPause = std::function<void(std::chrono::milliseconds)>;

// The product's pause: sleeps the calling thread.
void sleep_for_retry(std::chrono::milliseconds pause);

// Fills battles, win_rate and avg_damage (and, for Lesta, missing nicknames) of every record.
std::expected<void, std::string> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                                  const RetryPause& pause = sleep_for_retry);

} // namespace kestrova::core
