/*
 * Copies the core's publisher and region tables into host-owned strings on first use and answers
 * lookups from that one list. Both tables are walked by index until the core returns nonzero.
 * Lookups by byte or tag return references into the static list, which is not changed after it is
 * built.
 */
#include "settings/publishers.h"

#include <cstdlib>

#include <kestrova/core.h>

#include "log/utf8.h"

namespace kestrova {
namespace {

std::vector<PublisherEntry> listed_publishers() {
    std::vector<PublisherEntry> entries;
    core_publisher_info info{};
    for (int32_t i = 0; core_publisher_at(i, &info) == 0; ++i) {
        PublisherEntry& entry = entries.emplace_back();
        entry.byte = info.publisher;
        entry.tag = info.tag;
        entry.name = from_utf8(info.name);
        entry.ids_variable = from_utf8(info.ids_variable);
        entry.ids_config_key = info.ids_config_key;
        entry.region_variable = from_utf8(info.region_variable);
        entry.region_config_key = info.region_config_key;
        core_region_info region{};
        for (int32_t r = 0; core_region_at(info.publisher, r, &region) == 0; ++r) {
            entry.regions.push_back(ServiceRegionEntry{region.code, from_utf8(region.label)});
        }
    }
    return entries;
}

} // namespace

const std::vector<PublisherEntry>& publishers() {
    // Built once, even when several threads make the first call together.
    static const std::vector<PublisherEntry> entries = listed_publishers();
    return entries;
}

const PublisherEntry& publisher_entry(std::uint8_t byte) {
    // The byte serves directly as the index, so the core must list publishers in byte order from
    // 0. A byte beyond the list throws std::out_of_range.
    return publishers().at(byte);
}

const PublisherEntry& publisher_entry(std::string_view tag) {
    for (const PublisherEntry& entry : publishers()) {
        if (entry.tag == tag) {
            return entry;
        }
    }
    std::abort(); // the host's tables name a publisher the core does not list
}

std::optional<std::string> usable_region(const PublisherEntry& publisher,
                                         const std::optional<std::string>& stored) {
    if (stored && publisher.chooses_region()) {
        for (const ServiceRegionEntry& region : publisher.regions) {
            // An exact comparison: a code in other capitals or with blanks around it gives
            // nothing.
            if (region.code == *stored) {
                return stored;
            }
        }
    }
    return std::nullopt;
}

} // namespace kestrova
