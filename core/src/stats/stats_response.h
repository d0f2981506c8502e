#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "players/player_record.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// The account service's answer as a JSON document; nothing when the body is not one. Documents nested
// deeper than max_statistics_nesting are refused too: a DOM of one that deep costs far more memory than
// the body, and no answer of the service comes near it.
inline constexpr std::size_t max_statistics_nesting = 256;
std::optional<nlohmann::json> parse_statistics_body(std::string_view body);

// Writes the accounts of "data" into every record they name (all records, not only the batch's).
void apply_statistics_document(const nlohmann::json& document, std::vector<PlayerRecord>& records,
                               const StatisticsService& service);

} // namespace kestrova::core
