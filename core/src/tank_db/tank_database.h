#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::core {

struct TankInfoOwned {
    std::uint8_t level = 0;
    std::string short_name;
};

// Loads the Wargaming and then the Lesta database, each at most once per process.
void init_tank_databases();

// The selector byte: 1 chooses the Lesta database, anything else the Wargaming one.
void set_tank_db_selector(std::uint8_t selector) noexcept;

// Looks the id up in the selected database; never starts a load.
std::optional<TankInfoOwned> lookup_tank(std::uint16_t tank_id);

} // namespace kestrova::core
