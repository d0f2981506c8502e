#pragma once

// The win chance of a team from both rosters. Each player's strength is a win rate shrunk toward
// 50 % by the size of its sample; strengths add on the logit scale, and one factor k says how much
// of the difference shows in results.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "history/battle_history.h"
#include "players/player_record.h"

namespace kestrova::core {

inline constexpr double default_k = 1.0;
inline constexpr double min_k = 0.25;
inline constexpr double max_k = 2.0;
inline constexpr std::size_t min_battles_to_fit = 100;
inline constexpr double min_shown_percent = 5.0;
inline constexpr double max_shown_percent = 95.0;

// r, a win rate in percent: 50 for a player without statistics.
double player_strength(const PlayerRecord& record);

// L: the sum of logit(r / 100) over `team` minus that over every other team.
double strength_difference(std::span<const PlayerRecord> players, std::uint32_t team);

// 1 / (1 + exp(-k L)), between 0 and 1.
double win_probability(double k, double difference);

// The figure shown: percent, clamped to 5..95.
double shown_percent(double probability);

// One battle as the fit and the report use it: L from the author's side and whether they won.
struct ScoredBattle {
    double difference = 0;    // L of the author's team
    double mean_rate_gap = 0; // mean win rate of the author's team minus the other's, in points
    bool won = false;
};

// The battles with a win or a loss and players on both sides, from the author's side.
std::vector<ScoredBattle> scored_battles(const std::vector<StoredBattle>& battles);

struct FittedK {
    double k = default_k;
    std::size_t battles = 0;              // how many it was fitted on; 0: the default
    std::optional<double> standard_error; // from the curvature of the likelihood, when fitted
};

// The maximum-likelihood k over the battles, clamped to 0.25..2; the default below 100 battles.
FittedK fit_k(std::span<const ScoredBattle> battles);

// A logistic curve a + b x fitted by maximum likelihood (for the baseline on the mean win rates).
struct LogisticCurve {
    double a = 0;
    double b = 0;
    double operator()(double x) const;
};
LogisticCurve fit_logistic(const std::vector<double>& x, const std::vector<bool>& won);

} // namespace kestrova::core
