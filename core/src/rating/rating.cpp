/*
 * Rates a player by setting the results in a garage's tanks against expected values per tank.
 * rate_player sums the actual totals and the expected values scaled to the same battles; rating_of
 * turns each pair of sums into a ratio, the ratios into components and the components into one
 * number. The battle's tank goes through the same formula on per-battle averages.
 */
#include "rating/rating.h"

#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace {

// Against an expected value of 0 (a figure nobody on the tank reaches), none of it is as expected and
// any of it is past every cap.
double ratio(double actual, double expected) {
    if (expected > 0) {
        return actual / expected;
    }
    return actual > 0 ? HUGE_VAL : 1.0;
}

RatingFigures totals_of(const TankTotals& totals) {
    return {static_cast<double>(totals.damage_dealt), static_cast<double>(totals.frags),
            static_cast<double>(totals.spotted), static_cast<double>(totals.defence),
            static_cast<double>(totals.wins)};
}

RatingFigures scaled(const RatingFigures& figures, double by) {
    return {figures.damage * by, figures.frags * by, figures.spotted * by, figures.defence * by,
            figures.wins * by};
}

void add(RatingFigures& sum, const RatingFigures& more) {
    sum.damage += more.damage;
    sum.frags += more.frags;
    sum.spotted += more.spotted;
    sum.defence += more.defence;
    sum.wins += more.wins;
}

} // namespace

std::optional<std::uint32_t> rating_of(const RatingFigures& actual, const RatingFigures& expected) {
    // NaN has to be caught before ratio, where a comparison with it is false and a NaN expected
    // value would pass for 0.
    for (const RatingFigures* figures : {&actual, &expected}) {
        for (const double value :
             {figures->damage, figures->frags, figures->spotted, figures->defence, figures->wins}) {
            if (std::isnan(value)) {
                return std::nullopt;
            }
        }
    }
    const double r_damage = ratio(actual.damage, expected.damage);
    const double r_frag = ratio(actual.frags, expected.frags);
    const double r_spot = ratio(actual.spotted, expected.spotted);
    const double r_def = ratio(actual.defence, expected.defence);
    const double r_win = ratio(actual.wins, expected.wins);

    // Each component is 0 up to its threshold and 1 at a ratio of 1: for wins, 0.29 / 0.29.
    const double win_c = std::max(0.0, (r_win - 0.71) / 0.29);
    const double damage_c = std::max(0.0, (r_damage - 0.22) / 0.78);
    // Frags, spotting and defence are held close to damage: with damage_c at 0.5, frag_c stops at
    // 0.7 and the next two at 0.6.
    const double frag_c = std::max(0.0, std::min(damage_c + 0.2, (r_frag - 0.12) / 0.88));
    const double spot_c = std::max(0.0, std::min(damage_c + 0.1, (r_spot - 0.38) / 0.62));
    const double def_c = std::max(0.0, std::min(damage_c + 0.1, (r_def - 0.10) / 0.90));

    // With every component at 1 the weights add up to 980 + 210 + 155 + 75 + 145 = 1565. Wins
    // bring at most 145 * 1.8 = 261 points.
    const double rating = 980 * damage_c + 210 * damage_c * frag_c + 155 * frag_c * spot_c +
                          75 * def_c * frag_c + 145 * std::min(1.8, win_c);
    // Damage has no cap, so any damage against an expected value of 0 is no longer finite here and
    // gives no rating.
    if (!std::isfinite(rating) || rating > static_cast<double>(UINT32_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::lround(rating));
}

PlayerRatings rate_player(std::span<const GarageTank> garage, std::optional<std::uint16_t> battle_tank,
                          const ExpectedTable& expected) {
    PlayerRatings ratings;
    RatingFigures actual;
    RatingFigures wanted;
    double battles = 0;
    double rated_battles = 0;
    for (const GarageTank& tank : garage) {
        if (!tank.totals) {
            // figures that make no sense still are battles the rating does not cover
            battles += tank.shown ? static_cast<double>(static_cast<std::uint32_t>(tank.shown->battles)) : 0;
            continue;
        }
        const TankTotals& totals = *tank.totals;
        battles += totals.battles;
        // An id past 16 bits counts as having no expected values; the cast would turn 65537 into
        // tank 1.
        const auto it = tank.tank_id <= UINT16_MAX ? expected.find(static_cast<std::uint16_t>(tank.tank_id))
                                                   : expected.end();
        if (it == expected.end() || totals.battles == 0) {
            continue;
        }
        rated_battles += totals.battles;
        add(actual, totals_of(totals));
        add(wanted, scaled(it->second, totals.battles));
        if (battle_tank && tank.tank_id == *battle_tank && totals.battles >= tank_rating_battles &&
            !ratings.tank_rating) {
            ratings.tank_rating = rating_of(scaled(totals_of(totals), 1.0 / totals.battles), it->second);
        }
    }
    // Without the first test an empty garage would pass the share and be rated 1565, since ratio
    // gives 1 for 0 against 0. Of 100 battles, 60 rated ones are enough.
    if (battles > 0 && rated_battles >= rated_share * battles) {
        ratings.rating = rating_of(actual, wanted);
    }
    return ratings;
}

} // namespace kestrova::core
