#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "players/player_record.h"
#include "publisher.h"
#include "stats/garage.h"
#include "stats/statistics.h"

namespace kestrova::core {

struct TankPassCount {
    std::size_t asked = 0;    // records with an account and a tank
    std::size_t answered = 0; // ...whose request got an answer
};

// The host runs one pass at a time: against a service that does not answer, no request or retry
// starts after this, so that the next battle's pass does not wait for long.
inline constexpr std::chrono::milliseconds tank_pass_budget{30'000};

// Fills tank_battles, tank_win_rate and tank_avg_damage of every record that has a tank, one request
// per record for the account's whole garage, a few at a time; `garages`, when given, gets every garage
// that came as a list. Every record's rating and tank_rating are cleared. A record whose attempts run out, or
// that the budget leaves unasked, keeps none of the three; a refusal by the service, or no answer at all,
// fails the pass. `pause` may be called from several threads at once.
std::expected<TankPassCount, std::string>
fetch_tank_statistics(std::vector<PlayerRecord>& records, Publisher publisher,
                      const RetryPause& pause = sleep_for_retry,
                      std::chrono::milliseconds budget = tank_pass_budget, Garages* garages = nullptr);

} // namespace kestrova::core
