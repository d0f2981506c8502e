/*
 * Keeps one constant table with a row for each publisher and hands out views into it. The table is
 * checked while compiling: each row must be complete and must sit at the index equal to its
 * publisher's value. The lookup by publisher relies on that order and indexes directly, while the
 * lookup by tag scans the rows. The results refer to static storage, so callers may keep the
 * references, spans and pointers for the life of the process.
 */
#include "config/publishers.h"

#include <array>

#include "config/compiled_defaults.h"

namespace kestrova::core {

namespace {

// Order matters: region_from falls back to the first entry, so moving "eu" changes the default
// region. Codes are compared exactly, so "NA" in the variable does not match "na" and also ends at
// "eu".
constexpr ServiceRegion wargaming_regions[] = {
    {"eu", "EU", "KESTROVA_WG_API_HOST_EU", compiled::wg_api_host_eu},
    {"na", "NA", "KESTROVA_WG_API_HOST_NA", compiled::wg_api_host_na},
    {"asia", "ASIA", "KESTROVA_WG_API_HOST_ASIA", compiled::wg_api_host_asia},
};

// The empty code and label pass complete() only because the region stands alone; a second entry
// here would need both filled in, and a region variable in the row.
constexpr ServiceRegion lesta_regions[] = {
    {"", "", "KESTROVA_LESTA_API_HOST", compiled::lesta_api_host},
};

// If publisher_count grows without a new row, the extra element is zero-initialized: its publisher
// value is 0 at index 2, which rows_in_byte_order rejects.
constexpr std::array<PublisherInfo, publisher_count> table{{
    {
        .publisher = Publisher::Wargaming,
        .tag = "wg",
        .name = "Wargaming",
        .list_name = "WG",
        .regions = wargaming_regions,
        .region_variable = "KESTROVA_WG_REGION",
        .region_config_key = "wg_region",
        .ids_variable = "KESTROVA_WG_APPLICATION_IDS",
        .ids_config_key = "wg_application_ids",
        .compiled_ids = compiled::wg_application_ids,
        .tank_list = "tanks_wargaming.json",
        .encyclopedia_cache = "encyclopedia_wargaming.json",
        .service = {"[wg] ", "wg api", "wg api client builder failed", "wg api retries exhausted",
                    &refused_by_status_text, false},
    },
    {
        .publisher = Publisher::Lesta,
        .tag = "lesta",
        .name = "Lesta",
        .list_name = "Lesta",
        .regions = lesta_regions,
        .region_variable = "",
        .region_config_key = "",
        .ids_variable = "KESTROVA_LESTA_APPLICATION_IDS",
        .ids_config_key = "lesta_application_ids",
        .compiled_ids = compiled::lesta_application_ids,
        .tank_list = "tanks_lesta.json",
        .encyclopedia_cache = "encyclopedia_lesta.json",
        .service = {"[lesta] ", "lesta api", "lesta api client builder failed", "lesta api retries exhausted",
                    &refused_unless_status_ok, true},
    },
}};

// A row that leaves out what the core needs does not compile.
constexpr bool complete(const PublisherInfo& row) {
    // compiled_ids is left out on purpose of this test: a build without ids is valid, and
    // application_ids reports it when the ids are asked for.
    const bool named = !row.tag.empty() && !row.name.empty() && !row.list_name.empty() &&
                       !row.ids_variable.empty() && !row.ids_config_key.empty() && !row.tank_list.empty() &&
                       !row.encyclopedia_cache.empty();
    const bool served = !row.service.log_tag.empty() && !row.service.api_name.empty() &&
                        !row.service.builder_failed.empty() && !row.service.retries_exhausted.empty();
    // several regions need a variable to choose by, and codes to choose; one needs neither
    bool regions_named = !row.regions.empty();
    for (const ServiceRegion& region : row.regions) {
        regions_named = regions_named && !region.host_variable.empty() &&
                        (row.regions.size() == 1 || (!region.code.empty() && !region.label.empty()));
    }
    // Both halves compare emptiness. Three regions with a variable give true == true, one region
    // without gives false == false; a mixed row fails. The second half makes the variable and its
    // config key present or absent together.
    const bool chooser = (row.regions.size() > 1) == !row.region_variable.empty() &&
                         row.region_variable.empty() == row.region_config_key.empty();
    return named && served && regions_named && chooser;
}

constexpr bool rows_in_byte_order() {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].publisher) != i || !complete(table[i])) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_byte_order(), "each row complete, at the position of its publisher byte");

} // namespace

std::span<const PublisherInfo> publishers() noexcept {
    return table;
}

// The index is not range-checked, so the argument must be an enumerator that has a row; the
// static_assert above guarantees that the row found is that publisher's.
const PublisherInfo& publisher_info(Publisher publisher) noexcept {
    return table[static_cast<std::size_t>(publisher)];
}

const PublisherInfo* publisher_by_tag(std::string_view tag) noexcept {
    for (const PublisherInfo& row : table) {
        if (row.tag == tag) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace kestrova::core
