#pragma once

#include <optional>
#include <string>

#include "publisher.h"
#include "tank_db/tank_db_parser.h"

namespace kestrova::core {

// Downloads and parses the publisher's tank database file from `base`, logging each step; nothing on
// any failure.
std::optional<TankDatabase> load_tank_database(Publisher publisher, const std::string& base);

} // namespace kestrova::core
