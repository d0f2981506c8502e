#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "publisher.h"

namespace kestrova::core {

struct TankInfoOwned {
    std::uint8_t level = 0;
    std::string short_name;
};

// Loads each publisher's database in the order of the publisher table, each at most once per process:
// the built-in list, or the download when a base address is configured and the download succeeds.
void init_tank_databases();

// Vehicles of the publisher's encyclopedia; a lookup uses them for ids the loaded list lacks. Replaces
// the earlier set; safe while exports look tanks up.
void set_encyclopedia_vehicles(
    Publisher publisher, std::shared_ptr<const std::unordered_map<std::uint16_t, TankInfoOwned>> vehicles);

// Looks the id up in the publisher's database; never starts a load.
std::optional<TankInfoOwned> lookup_tank(Publisher publisher, std::uint16_t tank_id);

// The selector byte of core_set_tank_db_realm, for the callers that choose the tank list apart from
// the export's publisher: 1 chooses the Lesta database, anything else the Wargaming one.
void set_tank_db_selector(std::uint8_t selector) noexcept;
Publisher selected_tank_list() noexcept;
// lookup_tank in the selected database.
std::optional<TankInfoOwned> lookup_tank(std::uint16_t tank_id);

} // namespace kestrova::core
