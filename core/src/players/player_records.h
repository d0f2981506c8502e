#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "players/player_record.h"
#include "players/roster.h"
#include "tank_db/tank_database.h"

namespace kestrova::core {

using TankLookup = std::function<std::optional<TankInfoOwned>(std::uint16_t tank_id)>;

// Turns the collected roster into the players file's records: teams (falling back to the account
// order when the recording names fewer than two), tank data, the author mark, the battle order and
// the platoon mates. Statistics are left for the statistics client.
std::vector<PlayerRecord> build_player_records(Roster roster, const TankLookup& lookup_tank);

} // namespace kestrova::core
