#pragma once

#include <filesystem>
#include <vector>

#include "players/player_record.h"
#include "publisher.h"
#include "stats/garage.h"

namespace kestrova::core {

// After the tank pass: the battle's garages are learned into the expected values of the history at
// `history_path`, then every record with a garage gets its rating and tank_rating from them. A history
// that cannot be written still rates from what it learned before; one that cannot be read rates
// nobody. Both are logged, neither fails the pass.
void rate_players(std::vector<PlayerRecord>& records, const Garages& garages, Publisher publisher,
                  const std::filesystem::path& history_path);

} // namespace kestrova::core
