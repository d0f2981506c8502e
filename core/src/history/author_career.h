#pragma once

#include <cstdint>
#include <optional>

#include "failure.h"
#include "history/battle_history.h"
#include "players/player_record.h"
#include "publisher.h"
#include "stats/service_request.h"

namespace kestrova::core {

enum class CareerKind { known, hidden, failed };

struct CareerAnswer {
    CareerKind kind = CareerKind::failed;
    PlayerRecord::CareerCounts counts; // when known
    std::optional<Failure> failure;    // when failed
};

// One account's career counts (battles, wins, losses, damage dealt) from the account service, sent
// as every statistics request is: attempts with pauses, ids in rotation. `hidden`: the service
// answered without figures for the account (a hidden or unknown account).
CareerAnswer fetch_author_career(std::uint32_t account_id, Publisher publisher,
                                 const RetryPause& pause = sleep_for_retry);

// What the counts before and after `battles` battles say of them: one outcome for all of them when
// the battles grew by exactly that many and every one ended alike (wins grew by that many: wins;
// losses: losses; neither: draws). Anything else cannot be told apart.
std::optional<Outcome> outcome_between(const PlayerRecord::CareerCounts& before,
                                       const PlayerRecord::CareerCounts& after, std::uint64_t battles = 1);

// The session so far: the counts now minus those at the start of its first battle.
struct SessionFigures {
    std::uint64_t battles = 0;
    std::uint64_t wins = 0;
    double win_percent = 0;
    double avg_damage = 0;
};
std::optional<SessionFigures> session_figures(const PlayerRecord::CareerCounts& at_start,
                                              const PlayerRecord::CareerCounts& now);

} // namespace kestrova::core
