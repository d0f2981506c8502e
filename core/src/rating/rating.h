#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "stats/garage.h"

namespace kestrova::core {

// The five figures a rating compares: totals over battles, or per-battle averages (wins then as the
// share of battles won).
struct RatingFigures {
    double damage = 0;
    double frags = 0;
    double spotted = 0;
    double defence = 0; // dropped capture points
    double wins = 0;
};

// The rating of `actual` against `expected` (both totals over the same battles, or both per battle):
// 1565 exactly at expectation. Nothing when a figure is not a number or the result is not finite.
std::optional<std::uint32_t> rating_of(const RatingFigures& actual, const RatingFigures& expected);

// A tank's expected values per battle.
using ExpectedTable = std::unordered_map<std::uint16_t, RatingFigures>;

struct PlayerRatings {
    std::optional<std::uint32_t> rating;      // over the tanks with expected values
    std::optional<std::uint32_t> tank_rating; // in the battle's tank
};

// The account's rating needs its tanks with expected values to hold this share of its battles, the
// tank's rating this many battles in the tank.
inline constexpr double rated_share = 0.6;
inline constexpr std::uint32_t tank_rating_battles = 10;

// A player's ratings from the whole garage and the battle's tank.
PlayerRatings rate_player(std::span<const GarageTank> garage, std::optional<std::uint16_t> battle_tank,
                          const ExpectedTable& expected);

} // namespace kestrova::core
