#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::core {

enum class WgRegion { eu, na, asia };

// Exactly "na" and "asia" select their realms; anything else, or no value, selects eu.
WgRegion wg_region_from(const std::optional<std::string>& value) noexcept;

// The override when it is set and not empty, otherwise the compiled default.
std::string setting_or_default(const std::optional<std::string>& override_value, std::string_view fallback);

// An application id list, or why it cannot be used: the message names `source` (the variable) and the
// position of the first bad item, never an id, since the ids are credentials.
using ApplicationIds = std::expected<std::vector<std::string>, std::string>;

// A comma-separated list of application ids, 32 hexadecimal digits each in either case (returned in
// lower case, the services' form). Spaces around an item and empty items are ignored, as people write
// such lists by hand; anything else refuses the list, since a client built from it could not
// authenticate.
ApplicationIds parse_application_ids(std::string_view csv, std::string_view source);

// Settings read from the environment at every call, falling back to the compiled defaults.
WgRegion current_wg_region();
std::string wg_api_host(WgRegion region);
std::string lesta_api_host();
ApplicationIds wg_application_ids();
ApplicationIds lesta_application_ids();
// KESTROVA_TANKS_DB_BASE is used unchanged whenever it is set and valid Unicode, even when empty.
std::string tank_db_base();

} // namespace kestrova::core
