#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "win_chance/history_report.h"
#include "win_chance/win_chance.h"

namespace {

using namespace kestrova::core;

PlayerRecord stats(std::optional<std::uint32_t> battles, std::optional<float> win_rate,
                   std::optional<std::uint32_t> tank_battles = std::nullopt,
                   std::optional<float> tank_win_rate = std::nullopt, std::uint32_t team = 1) {
    PlayerRecord record;
    record.team_number = team;
    record.battles = battles;
    record.win_rate = win_rate;
    record.tank_battles = tank_battles;
    record.tank_win_rate = tank_win_rate;
    return record;
}

TEST(WinChance, StrengthShrinksTheWinRateBySampleSize) {
    const struct {
        PlayerRecord record;
        double r;
    } cases[] = {
        {stats(100, 60.0f), 55.0}, // n = 100: half the way back to 50
        {stats(900, 40.0f), 41.0}, // 50 - 10 * 900 / 1000
        {stats(1000, 60.0f, 50, 70.0f),
         50.0 + (0.6 * 70 + 0.4 * 60 - 50) * 50.0 / 150.0},             // tank counts from 50
        {stats(1000, 60.0f, 49, 70.0f), 50.0 + 10.0 * 1000.0 / 1100.0}, // 49 in the tank: the career
        {stats(0, std::nullopt), 50.0},                                 // no battles
        {stats(std::nullopt, std::nullopt), 50.0},                      // hidden account
        {stats(1000, std::nullopt, 200, 80.0f), 50.0}, // tank figures without a career win rate
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(player_strength(c.record), c.r, 1e-9) << c.r;
    }
}

TEST(WinChance, LogitsAddPerTeamAndTheFigureIsClamped) {
    // two 60 % players (n huge) against one 50 % player: L = 2 logit(0.6) - 0
    const std::vector<PlayerRecord> players{stats(100000000, 60.0f), stats(100000000, 60.0f),
                                            stats(100000000, 50.0f, std::nullopt, std::nullopt, 2),
                                            stats(100000000, 90.0f, std::nullopt, std::nullopt, 3)};
    const double expected = 2 * std::log(0.6 / 0.4);
    EXPECT_NEAR(strength_difference(players, 1), expected, 1e-5);
    EXPECT_NEAR(strength_difference(players, 2), -expected, 1e-5);
    EXPECT_NEAR(win_probability(1.0, expected), 0.6 * 0.6 / (0.6 * 0.6 + 0.4 * 0.4), 1e-5);
    EXPECT_DOUBLE_EQ(shown_percent(0.999), 95.0);
    EXPECT_DOUBLE_EQ(shown_percent(0.01), 5.0);
    EXPECT_DOUBLE_EQ(shown_percent(0.573), 57.3);
    EXPECT_DOUBLE_EQ(win_probability(1.0, strength_difference({}, 1)), 0.5);
}

// Battles whose outcomes are drawn from the model with `k`.
std::vector<ScoredBattle> generated(double k, std::size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> difference(0.0, 0.8);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<ScoredBattle> battles;
    for (std::size_t i = 0; i < count; ++i) {
        const double l = difference(random);
        battles.push_back({l, l * 10.0, uniform(random) < win_probability(k, l)});
    }
    return battles;
}

TEST(WinChance, TheFitRecoversKWithinItsStatisticalError) {
    for (const double k : {0.5, 1.0, 1.6}) {
        const auto fitted = fit_k(generated(k, 4000, static_cast<unsigned>(k * 1000)));
        ASSERT_TRUE(fitted.standard_error);
        EXPECT_EQ(fitted.battles, 4000u);
        EXPECT_NEAR(fitted.k, k, 3 * *fitted.standard_error) << "standard error " << *fitted.standard_error;
    }
    EXPECT_EQ(fit_k(generated(1.5, 99, 1)).battles, 0u); // too few: the default
    EXPECT_EQ(fit_k(generated(1.5, 99, 1)).k, 1.0);
    EXPECT_EQ(fit_k(generated(1.5, 100, 1)).battles, 100u); // from 100 on, fitted
    EXPECT_NE(fit_k(generated(1.5, 100, 1)).k, 1.0);
    EXPECT_EQ(fit_k(generated(8.0, 2000, 2)).k, max_k);
    EXPECT_EQ(fit_k(generated(-1.0, 2000, 3)).k, min_k); // the stronger side losing more often
}

TEST(WinChance, TheBaselineCurveFollowsItsData) {
    std::vector<double> x;
    std::vector<bool> won;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < 5000; ++i) {
        const double gap = uniform(random) * 20 - 10;
        x.push_back(gap);
        won.push_back(uniform(random) < 1 / (1 + std::exp(-(0.3 + 0.15 * gap))));
    }
    const auto curve = fit_logistic(x, won);
    EXPECT_NEAR(curve.a, 0.3, 0.1);
    EXPECT_NEAR(curve.b, 0.15, 0.02);
}

// The report's "mean win rate difference" Brier score, or nothing when it gives none.
std::optional<double> baseline_brier(const std::string& report) {
    const std::string head = "Brier score: mean win rate difference ";
    const auto at = report.find(head);
    return at == std::string::npos ? std::nullopt : std::optional(std::stod(report.substr(at + head.size())));
}

TEST(HistoryReport, TheBaselineIsFittedFrom100BattlesAndScoredOnBattlesItWasNotFittedOn) {
    // the outcome follows the sign of the gap: a curve fitted on these very battles scores 0.0000
    std::vector<ScoredBattle> separable;
    for (int i = 0; i < 100; ++i) {
        const double gap = (i % 2 == 0 ? 1.0 : -1.0) * (1 + i % 7);
        separable.push_back({gap / 10, gap, gap > 0});
    }
    const std::string few = format_history_report(std::span(separable).first(99));
    EXPECT_NE(few.find("too few battles for a fitted baseline"), std::string::npos) << few;
    EXPECT_FALSE(baseline_brier(few));
    EXPECT_TRUE(baseline_brier(format_history_report(separable)));

    // on coin flips the curve fitted on the scored battles always beats its own data a little;
    // each battle scored by a curve fitted on the others does not
    const auto flips = generated(0.0, 400, 9);
    const auto scored = baseline_brier(format_history_report(flips));
    ASSERT_TRUE(scored);
    std::vector<double> gaps;
    std::vector<bool> won;
    for (const auto& battle : flips) {
        gaps.push_back(battle.mean_rate_gap);
        won.push_back(battle.won);
    }
    const LogisticCurve in_sample = fit_logistic(gaps, won);
    double brier = 0;
    for (const auto& battle : flips) {
        brier += std::pow(in_sample(battle.mean_rate_gap) - (battle.won ? 1.0 : 0.0), 2) / flips.size();
    }
    EXPECT_GT(*scored, brier + 0.0005) << "in-sample " << brier;
}

} // namespace
