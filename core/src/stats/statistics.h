#pragma once

#include <expected>
#include <string>
#include <vector>

#include "players/player_record.h"
#include "publisher.h"

namespace kestrova::core {

// Fills battles, win_rate and avg_damage (and, for Lesta, missing nicknames) of every record.
std::expected<void, std::string> fetch_statistics(std::vector<PlayerRecord>& records, Publisher publisher);

} // namespace kestrova::core
