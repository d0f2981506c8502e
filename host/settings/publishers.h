#pragma once

// The core's publishers as the host uses them, listed through core.h, so that the host names no
// publisher itself: a screen, a setting or a log line looks its publisher up here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ServiceRegionEntry {
    std::string code;   // as config.json and the core's variable spell it
    std::wstring label; // as the region menu shows it
};

struct PublisherEntry {
    std::uint8_t byte = 0; // the publisher byte of the core's entry points
    std::string tag;       // "wg", "lesta"
    std::wstring name;     // "Wargaming", "Lesta"
    std::wstring ids_variable;
    std::string ids_config_key;
    std::wstring region_variable; // empty when there is no region to choose
    std::string region_config_key;
    std::vector<ServiceRegionEntry> regions; // the first serves when none is chosen

    bool chooses_region() const { return !region_variable.empty(); }
};

// In the order of the publisher byte; read from the core once.
const std::vector<PublisherEntry>& publishers();
// A byte of the list (the host passes no other).
const PublisherEntry& publisher_entry(std::uint8_t byte);
// A tag of the list; a tag the core does not know is a fault of the host's own tables.
const PublisherEntry& publisher_entry(std::string_view tag);

// The stored region when it is exactly one of the publisher's codes.
std::optional<std::string> usable_region(const PublisherEntry& publisher,
                                         const std::optional<std::string>& stored);

} // namespace kestrova
