/*
 * Turns two rosters into a win probability and fits the model's parameters to past battles. Each
 * player's record becomes a strength, the strengths become one signed difference between the
 * teams, and k scales that difference before the sigmoid makes it a probability. Past battles are
 * reduced to the same difference plus the outcome, which is what the fit of k works on. The
 * two-parameter logistic fit is separate and takes plain vectors. Nothing is kept between calls,
 * so the caller has to carry the fitted k to the forecast.
 */
#include "win_chance/win_chance.h"

#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace {

constexpr std::uint32_t min_tank_battles = 50;
// At 100 battles half of the distance from 50 % remains: 60 % counts as 55 %.
constexpr double shrink_battles = 100.0;

// Gives 0 for 0.5 and 0.405 for 0.6. The clamp limits one player's term to about 13.8 either way.
double logit(double p) {
    // r never reaches 0 or 100 for a finite sample; a stored value outside keeps the sum finite
    const double q = std::clamp(p, 1e-6, 1.0 - 1e-6);
    return std::log(q / (1.0 - q));
}

double sigmoid(double x) {
    // Both forms are equal; the one chosen never raises e to a positive power. The second form at
    // x = 1000 would be infinity over infinity.
    return x >= 0 ? 1.0 / (1.0 + std::exp(-x)) : std::exp(x) / (1.0 + std::exp(x));
}

// d/dk of the log-likelihood; it falls as k grows, so its zero is the maximum
double score_of_k(std::span<const ScoredBattle> battles, double k) {
    double sum = 0;
    for (const auto& battle : battles) {
        // A win at difference 0.5 with k = 1 adds (1 - 0.622) * 0.5, about 0.189. A battle with
        // difference 0 says nothing about k.
        sum += ((battle.won ? 1.0 : 0.0) - sigmoid(k * battle.difference)) * battle.difference;
    }
    return sum;
}

} // namespace

double player_strength(const PlayerRecord& record) {
    double w = 0;
    double n = 0;
    if (record.tank_battles && *record.tank_battles >= min_tank_battles && record.tank_win_rate &&
        record.win_rate) {
        // The blend is shrunk by the tank's battles, not the account's. A tank rate of 60 over 100
        // battles and an account rate of 50 give 56, shrunk to 53.
        w = 0.6 * *record.tank_win_rate + 0.4 * *record.win_rate;
        n = *record.tank_battles;
    } else if (record.battles && *record.battles > 0 && record.win_rate) {
        w = *record.win_rate;
        n = *record.battles;
    } else {
        // 50 has a logit of 0, so such a player does not move the difference.
        return 50.0;
    }
    // A NaN would pass through the clamp in logit and spoil the whole team's sum.
    if (!std::isfinite(w)) {
        return 50.0;
    }
    return 50.0 + (w - 50.0) * n / (n + shrink_battles);
}

double strength_difference(std::span<const PlayerRecord> players, std::uint32_t team) {
    double difference = 0;
    for (const auto& player : players) {
        if (!player.team_number || (*player.team_number != 1 && *player.team_number != 2)) {
            continue; // neither side: an observer or a record without a team
        }
        const double term = logit(player_strength(player) / 100.0);
        // Asking for the other of the two teams flips the sign, so both chances add up to 1.
        difference += *player.team_number == team ? term : -term;
    }
    return difference;
}

double win_probability(double k, double difference) {
    return sigmoid(k * difference);
}

double shown_percent(double probability) {
    return std::clamp(probability * 100.0, min_shown_percent, max_shown_percent);
}

std::vector<ScoredBattle> scored_battles(const std::vector<StoredBattle>& battles) {
    std::vector<ScoredBattle> scored;
    for (const auto& battle : battles) {
        // A draw has no won or lost label to fit on. The author's team must be 1 or 2 because each
        // counted player outside it goes to the other side.
        if (!battle.outcome || *battle.outcome == Outcome::draw || !battle.author_team ||
            (*battle.author_team != 1 && *battle.author_team != 2)) {
            continue;
        }
        const std::uint32_t own = *battle.author_team;
        double own_sum = 0, other_sum = 0;
        std::size_t own_count = 0, other_count = 0;
        for (const auto& player : battle.players) {
            if (!player.team_number || (*player.team_number != 1 && *player.team_number != 2)) {
                continue;
            }
            // The plain account rate, without shrinking or tank figures: it feeds only the mean
            // gap, not the difference.
            const double rate =
                player.win_rate && player.battles && *player.battles > 0 ? *player.win_rate : 50.0;
            if (*player.team_number == own) {
                own_sum += rate;
                ++own_count;
            } else {
                other_sum += rate;
                ++other_count;
            }
        }
        if (own_count == 0 || other_count == 0) {
            continue; // one roster only: nothing to compare
        }
        scored.push_back(
            {strength_difference(battle.players, own),
             own_sum / static_cast<double>(own_count) - other_sum / static_cast<double>(other_count),
             *battle.outcome == Outcome::win});
    }
    return scored;
}

FittedK fit_k(std::span<const ScoredBattle> battles) {
    if (battles.size() < min_battles_to_fit) {
        // The battle count of 0 in this result marks k as the default.
        return {};
    }
    FittedK fitted{default_k, battles.size(), std::nullopt};
    // the log-likelihood is concave in k, so its slope crosses zero once: bisect on the allowed range
    if (score_of_k(battles, min_k) <= 0) {
        // The slope is already falling here, so the best k lies at or below the range. Battles
        // whose differences are all 0 end here too.
        fitted.k = min_k;
    } else if (score_of_k(battles, max_k) >= 0) {
        fitted.k = max_k;
    } else {
        double low = min_k, high = max_k;
        // The range of 1.75 is halved each round and gets below 1e-12 after 41 rounds; the cap of
        // 100 is only a backstop.
        for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
            const double middle = (low + high) / 2;
            (score_of_k(battles, middle) > 0 ? low : high) = middle;
        }
        fitted.k = (low + high) / 2;
    }
    // The negated second derivative of the log-likelihood at the chosen k. 100 battles at p = 0.5
    // and difference 0.4 give 4, hence a standard error of 0.5.
    double information = 0;
    for (const auto& battle : battles) {
        const double p = sigmoid(fitted.k * battle.difference);
        information += p * (1 - p) * battle.difference * battle.difference;
    }
    if (information > 0) {
        fitted.standard_error = 1.0 / std::sqrt(information);
    }
    return fitted;
}

double LogisticCurve::operator()(double x) const {
    return sigmoid(a + b * x);
}

LogisticCurve fit_logistic(const std::vector<double>& x, const std::vector<bool>& won) {
    // Newton's method on the two parameters; a step that would not improve the likelihood is halved,
    // and separable data stop at a large slope instead of running away
    LogisticCurve curve;
    auto log_likelihood = [&](const LogisticCurve& c) {
        double sum = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double p = std::clamp(c(x[i]), 1e-15, 1 - 1e-15);
            sum += won[i] ? std::log(p) : std::log(1 - p);
        }
        return sum;
    };
    double current = log_likelihood(curve);
    for (int iteration = 0; iteration < 100; ++iteration) {
        // ga and gb are the gradient; haa, hab and hbb are the negated second derivatives, which
        // is why the step below is added.
        double ga = 0, gb = 0, haa = 0, hab = 0, hbb = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double p = curve(x[i]);
            const double r = (won[i] ? 1.0 : 0.0) - p;
            const double w = p * (1 - p);
            ga += r;
            gb += r * x[i];
            haa += w;
            hab += w * x[i];
            hbb += w * x[i] * x[i];
        }
        const double det = haa * hbb - hab * hab;
        // The determinant vanishes when there are no points or all x are equal, and the curve
        // found so far is returned. Written as a negation so that NaN stops the loop too.
        if (!(det > 1e-12)) {
            break;
        }
        double da = (hbb * ga - hab * gb) / det;
        double db = (haa * gb - hab * ga) / det;
        bool improved = false;
        // If even the smallest step lowers the likelihood, improved stays false and the fit ends
        // with the curve unchanged.
        for (int halving = 0; halving < 30; ++halving) {
            const LogisticCurve next{curve.a + da, curve.b + db};
            const double value = log_likelihood(next);
            if (value >= current) {
                // A step that gains next to nothing is still taken, but ends the iteration.
                improved = value - current > 1e-12;
                curve = next;
                current = value;
                break;
            }
            da /= 2;
            db /= 2;
        }
        if (!improved || std::abs(curve.b) > 1e3) {
            break;
        }
    }
    return curve;
}

} // namespace kestrova::core
