#pragma once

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

// A comma-separated list of application ids (32 lowercase hexadecimal digits each). Nothing when the
// list is empty or any entry is malformed: a client built from it could not authenticate.
std::optional<std::vector<std::string>> parse_application_ids(std::string_view csv);

// Settings read from the environment at every call, falling back to the compiled defaults.
WgRegion current_wg_region();
std::string wg_api_host(WgRegion region);
std::string lesta_api_host();
std::optional<std::vector<std::string>> wg_application_ids();
std::optional<std::vector<std::string>> lesta_application_ids();
// KESTROVA_TANKS_DB_BASE is used unchanged whenever it is set and valid Unicode, even when empty.
std::string tank_db_base();

} // namespace kestrova::core
