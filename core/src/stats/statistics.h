#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Where a fetch stands: which batch of how many, which attempt of how many.
struct FetchStep {
    std::size_t batch = 0; // from 1
    std::size_t batches = 0;
    std::size_t accounts = 0; // in this batch
    int attempt = 0;          // from 1
    int attempts = 0;
};

// Told of every attempt, for a caller that shows progress (the command line; the host shows none).
// A fetch can take tens of seconds when the service is slow or down, and says nothing otherwise.
class FetchObserver {
public:
    virtual ~FetchObserver() = default;
    // The attempt's request goes out; its answer may take up to the request timeout.
    virtual void sending(const FetchStep& step) = 0;
    // The attempt failed; the next one follows after `pause`, or none does.
    virtual void failed(const FetchStep& step, std::string_view reason,
                        std::optional<std::chrono::milliseconds> pause) = 0;
};

// Fills battles, win_rate and avg_damage (and, for Lesta, missing nicknames) of every record.
std::expected<void, std::string> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                                                  FetchObserver* observer = nullptr,
                                                  const RetryPause& pause = sleep_for_retry);

} // namespace kestrova::core
