#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "players/player_record.h"
#include "stats/statistics_answer.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// The account service's answer, read with a streaming parser into what the export uses of it, keeping
// only the accounts of `wanted_ids`: the largest accepted body costs little more than itself. Nothing
// when the body is not one JSON document. Documents nested deeper than max_statistics_nesting are
// refused too: no answer of the service comes near it.
inline constexpr std::size_t max_statistics_nesting = 256;
std::optional<StatisticsAnswer> parse_statistics_body(std::string_view body,
                                                      std::span<const std::uint32_t> wanted_ids);

// Writes the accounts of "data" into every record they name (all records, not only the batch's).
void apply_statistics_document(const StatisticsAnswer& answer, std::vector<PlayerRecord>& records,
                               const StatisticsService& service);

// The tank statistics answer for one account and one tank: "data" maps the account to a list of
// {"tank_id", "all": {...}}, to an empty list (the tank was never played) or to null (a hidden or
// unknown account). Such answers are small; the caller bounds the body.
std::optional<StatisticsAnswer> parse_tank_statistics_body(std::string_view body, std::uint32_t account_id,
                                                           std::uint16_t tank_id);

// Sets tank_battles, tank_win_rate and tank_avg_damage of the record the answer was asked for: battles
// 0 for a tank never played, nothing for a null account or an entry without figures.
void apply_tank_statistics(const StatisticsAnswer& answer, PlayerRecord& record);

} // namespace kestrova::core
