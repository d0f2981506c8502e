#pragma once

// Everything the core knows of a publisher, one row each: a publisher whose services answer in the
// same shape as these is its enumerator in publisher.h, one more row in publishers.cpp and its tank
// list in data/.

#include <span>
#include <string_view>

#include "publisher.h"
#include "stats/statistics_service.h"

namespace kestrova::core {

// One account service of a publisher.
struct ServiceRegion {
    std::string_view code;          // as the region variable and config.json spell it; empty: the only one
    std::string_view label;         // as the region menu shows it
    std::string_view host_variable; // overrides default_host when set and not empty
    std::string_view default_host;  // scheme and host, no trailing slash
};

struct PublisherInfo {
    Publisher publisher;
    std::string_view tag;       // "wg": kestrova-export's --publisher value
    std::string_view name;      // "Wargaming": the host's log lines and screens
    std::string_view list_name; // "WG": the tank database's log lines
    // the first serves when no region is chosen
    std::span<const ServiceRegion> regions;
    // chooses among several regions (set by the host from region_config_key); empty with one region
    std::string_view region_variable;
    std::string_view region_config_key;
    std::string_view ids_variable;       // the application id list, overriding compiled_ids
    std::string_view ids_config_key;     // the player's own list in config.json
    std::string_view compiled_ids;       // the build's list, often empty
    std::string_view tank_list;          // in data/, and under KESTROVA_TANKS_DB_BASE
    std::string_view encyclopedia_cache; // in the data folder
    StatisticsService service;
};

// In the order of the publisher byte.
std::span<const PublisherInfo> publishers() noexcept;
const PublisherInfo& publisher_info(Publisher publisher) noexcept;
// Exactly the row's tag; nothing for another text.
const PublisherInfo* publisher_by_tag(std::string_view tag) noexcept;

} // namespace kestrova::core
