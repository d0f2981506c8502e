/*
 * Measures how well the win chance foretold finished battles and turns the result into text.
 * Stored battles are read from a history file and reduced to scored ones; the scoring and
 * formatting then work on that span alone and touch no file. The reliability figures are computed
 * first, with k fitted on the same span, and the text report builds on them. Once there are enough
 * battles, the report adds a rival forecast from the mean win rate gap, whose curves are fitted
 * fold by fold.
 */
#include "win_chance/history_report.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kestrova::core {
namespace {

// Must equal the size of Reliability::bins, which the loops below index up to this count. The
// report's labels also assume ten steps of 10 %.
constexpr std::size_t bins = 10;
constexpr std::size_t few_battles = 20;
// the baseline is scored fold by fold, each fold's battles by the curve fitted on the others
constexpr std::size_t folds = 10;

std::string four(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// log-loss of one forecast, bounded so that a forecast of exactly 0 or 1 costs much, not infinitely
double log_loss(double p, bool won) {
    // A forecast of 0 for a battle that was won costs -ln(1e-15), about 34.5.
    const double q = std::clamp(p, 1e-15, 1 - 1e-15);
    return won ? -std::log(q) : -std::log(1 - q);
}

// Lower is better for both figures. They hold sums while score() runs and means once it returns.
struct Scores {
    double brier = 0;
    double log_loss = 0;
};

// The forecast gets the index as well as the battle, so that it can look up a value computed
// beforehand. A forecast of 0.7 for a won battle adds 0.09 to the Brier sum and 0.357 to the
// log-loss. An empty span would give 0/0, so callers return before scoring one.
template <typename Forecast>
Scores score(std::span<const ScoredBattle> battles, Forecast forecast) {
    Scores s;
    for (std::size_t i = 0; i < battles.size(); ++i) {
        const ScoredBattle& battle = battles[i];
        const double p = forecast(i, battle);
        const double y = battle.won ? 1.0 : 0.0;
        s.brier += (p - y) * (p - y);
        s.log_loss += log_loss(p, battle.won);
    }
    const auto n = static_cast<double>(battles.size());
    return {s.brier / n, s.log_loss / n};
}

// The baseline's forecast of each battle, from the curve fitted on the other folds' battles: a curve
// scored on the battles it was fitted on can fit them perfectly and would flatter itself.
std::vector<double> held_out_forecasts(std::span<const ScoredBattle> battles) {
    std::vector<double> forecasts(battles.size());
    for (std::size_t fold = 0; fold < folds; ++fold) {
        std::vector<double> gaps;
        std::vector<bool> won;
        for (std::size_t i = 0; i < battles.size(); ++i) {
            // Battle i belongs to fold i % 10. With 100 battles each curve is fitted on 90 and
            // forecasts the other 10.
            if (i % folds != fold) {
                gaps.push_back(battles[i].mean_rate_gap);
                won.push_back(battles[i].won);
            }
        }
        const LogisticCurve curve = fit_logistic(gaps, won);
        // Visits exactly the battles left out above (fold 3: 3, 13, 23, ...), so each slot is
        // filled once over all folds.
        for (std::size_t i = fold; i < battles.size(); i += folds) {
            forecasts[i] = curve(battles[i].mean_rate_gap);
        }
    }
    return forecasts;
}

auto held_out_baseline(std::span<const ScoredBattle> battles) {
    // The closure owns the forecasts, and the curves are fitted once, when it is made. The index
    // only matches if score() is given the same battles in the same order.
    return [forecasts = held_out_forecasts(battles)](std::size_t i, const ScoredBattle&) {
        return forecasts[i];
    };
}

} // namespace

Reliability reliability_of(std::span<const ScoredBattle> battles) {
    Reliability out;
    out.fitted = fit_k(battles);
    // Set before the early return, so that a caller can tell a model_brier of 0 without battles
    // from a perfect score.
    out.battles = battles.size();
    if (battles.empty()) {
        return out;
    }
    // the model is scored on the figure players see, clamped to 5..95 %
    auto shown = [&](std::size_t, const ScoredBattle& b) {
        return shown_percent(win_probability(out.fitted.k, b.difference)) / 100.0;
    };
    out.model_brier = score(battles, shown).brier;
    std::array<std::size_t, bins> wins{};
    for (const auto& battle : battles) {
        const double p = shown(0, battle);
        // A shown chance of 73 % gives 7.3 and lands in bin 7. The upper bound keeps a forecast of
        // 1.0, which would give 10, inside the array.
        const auto bin = std::min<std::size_t>(bins - 1, static_cast<std::size_t>(p * bins));
        // Holds the sum of the forecasts until the loop below divides it by the count.
        out.bins[bin].predicted += p;
        wins[bin] += battle.won ? 1 : 0;
        ++out.bins[bin].battles;
    }
    for (std::size_t i = 0; i < bins; ++i) {
        // An empty bin keeps its zeros instead of becoming 0/0.
        if (out.bins[i].battles > 0) {
            const auto n = static_cast<double>(out.bins[i].battles);
            out.bins[i].predicted /= n;
            out.bins[i].observed = static_cast<double>(wins[i]) / n;
        }
    }
    return out;
}

std::string format_history_report(std::span<const ScoredBattle> battles) {
    const Reliability figures = reliability_of(battles);
    const FittedK& fitted = figures.fitted;
    std::string out = "Battles with a known outcome: " + std::to_string(battles.size()) + "\n";
    // fit_k leaves the battle count at 0 when it did not fit. The literal "1" then stands for
    // default_k and has to change with it.
    out += "k in use: " + (fitted.battles > 0 ? four(fitted.k) : std::string("1")) + " (" +
           (fitted.battles > 0 ? "fitted on " + std::to_string(fitted.battles) + " battles"
                               : std::string("default")) +
           ")\n";
    if (battles.empty()) {
        out += "No battle to score: the history holds no win or loss with both rosters.\n";
        return out;
    }
    // the model is scored on the figure players see, clamped to 5..95 %
    const Scores model = score(battles, [&](std::size_t, const ScoredBattle& b) {
        // Has to stay the same forecast as in reliability_of: the Brier score printed below comes
        // from there and only the log-loss from here.
        return shown_percent(win_probability(fitted.k, b.difference)) / 100.0;
    });
    const double constant_brier = Reliability::constant_brier;
    // A forecast of 50 % costs ln 2, about 0.6931, whichever side wins, so no pass over the
    // battles is needed.
    const double constant_log_loss = std::log(2.0);
    out +=
        "Brier score: model " + four(figures.model_brier) + ", constant 50 % " + four(constant_brier) + "\n";
    out += "Log-loss: model " + four(model.log_loss) + ", constant 50 % " + four(constant_log_loss) + "\n";

    if (battles.size() < min_battles_to_fit) {
        out += "Mean win rate difference: too few battles for a fitted baseline (" +
               std::to_string(battles.size()) + " of " + std::to_string(min_battles_to_fit) + ")\n";
    } else {
        const Scores baseline = score(battles, held_out_baseline(battles));
        out += "Brier score: mean win rate difference " + four(baseline.brier) + ", constant 50 % " +
               four(constant_brier) + "\n";
        out += "Log-loss: mean win rate difference " + four(baseline.log_loss) + ", constant 50 % " +
               four(constant_log_loss) + "\n";
    }

    out += "Reliability (predicted mean, observed win share, battles; * under " +
           std::to_string(few_battles) + " battles):\n";
    for (std::size_t bin = 0; bin < bins; ++bin) {
        char range[32];
        std::snprintf(range, sizeof range, "%3zu-%zu %%", bin * 10, bin * 10 + 10);
        out += std::string("  ") + range + ": ";
        const ReliabilityBin& figure = figures.bins[bin];
        // Dashes keep the zero averages of an empty bin from reading as measured values.
        if (figure.battles == 0) {
            out += "-, -, 0 *\n";
            continue;
        }
        out += four(figure.predicted) + ", " + four(figure.observed) + ", " + std::to_string(figure.battles) +
               (figure.battles < few_battles ? " *" : "") + "\n";
    }
    // Lower is better, so a tie at 0.25 also counts as no better.
    if (figures.model_brier >= constant_brier) {
        out += "The model is no better than a constant 50 % on these battles.\n";
    }
    return out;
}

// Opening the file and reading its battles can each fail, and both failures come back as a
// message. A history without a usable battle is no error: it gives an empty vector, which the
// report answers with its own line.
std::expected<std::vector<ScoredBattle>, std::string>
read_scored_battles(const std::filesystem::path& history, Publisher publisher) {
    auto opened = open_history_to_read(history);
    if (!opened) {
        return std::unexpected(std::move(opened.error()));
    }
    auto battles = opened->battles_of(publisher);
    if (!battles) {
        return std::unexpected(unreadable_history(history, battles.error()));
    }
    return scored_battles(*battles);
}

} // namespace kestrova::core
