#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "stats/statistics_answer.h"

namespace kestrova::core {

// One tank's counts when each of them is a whole number within 32 bits and the wins are not more
// than the battles: what the expected values and the ratings are made of.
struct TankTotals {
    std::uint32_t battles = 0;
    std::uint32_t wins = 0;
    std::uint32_t damage_dealt = 0;
    std::uint32_t frags = 0;
    std::uint32_t spotted = 0;
    std::uint32_t defence = 0; // dropped capture points
};

// One entry of an account's list of tanks.
struct GarageTank {
    std::uint64_t tank_id = 0;
    bool has_all = false; // "all" is an object
    // battles, wins and damage as the tank figures of the players file read them (a key left out
    // counts as 0); nothing for figures no tank can have
    std::optional<StatisticsAnswer::Counts> shown;
    // all six counts; nothing when one is missing or makes no sense
    std::optional<TankTotals> totals;
};

// The tank statistics answer for one account without a tank id: its whole garage.
struct GarageAnswer : AnswerHeader {
    bool has_data = false; // "data" is an object
    // the account's value under "data": absent, null (hidden or unknown), a list of tanks, another value
    enum class Kind { absent, null_value, list, other } kind = Kind::absent;
    std::vector<GarageTank> tanks; // the list's objects that carry a whole-number "tank_id"
};

// The whole garages of a pass, by account: only the accounts whose answer was a list.
using Garages = std::map<std::uint32_t, std::vector<GarageTank>>;

// Nothing when the body is not one JSON document (or nests too deep). The caller bounds the body.
std::optional<GarageAnswer> parse_garage_body(std::string_view body, std::uint32_t account_id);

// The answer as the battle's tank sees it: the account's entry for that tank, or what stands there.
StatisticsAnswer tank_answer_of(const GarageAnswer& garage, std::uint32_t account_id, std::uint16_t tank_id);

} // namespace kestrova::core
