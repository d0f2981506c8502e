#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "tank_db/tank_database.h"

namespace kestrova::core {

using TankDatabase = std::unordered_map<std::uint16_t, TankInfoOwned>;

// A tank database file: {"<16-bit id>": {"level": 0..255, "short": "..."}, ...}. Extra keys inside an
// entry are ignored; a later duplicate id replaces the earlier one. Anything else (a missing or repeated
// "level" or "short", a wrong type, an id out of range, text after the object) makes the whole file
// invalid, which gives nothing.
std::optional<TankDatabase> parse_tank_database(std::string_view text);

} // namespace kestrova::core
