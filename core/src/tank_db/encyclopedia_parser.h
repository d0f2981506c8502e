#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "stats/statistics_answer.h"
#include "tank_db/tank_db_parser.h"

namespace kestrova::core {

// The publisher's encyclopedia answer, /wotb/encyclopedia/vehicles/?fields=tier,name:
// {"status": "ok", "data": {"<id>": {"tier": N, "name": "..."} or null, ...}}. A vehicle whose id is not
// a 16-bit number, whose tier is not an integer 0..255 or whose name is not a string is left out (the
// service lists more than the game's roster needs); its name becomes the short name.
struct EncyclopediaAnswer {
    AnswerHeader header;
    TankDatabase vehicles;
};

// Nothing when the body is not one JSON object.
std::optional<EncyclopediaAnswer> parse_encyclopedia_answer(std::string_view body);

// The vehicles as a tank database file (the format of data/), which parse_tank_database reads back.
std::string tank_database_text(const TankDatabase& vehicles);

} // namespace kestrova::core
