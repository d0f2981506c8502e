#pragma once

// A player's own application ids for the statistics services, brought in config.json. The core reads
// its ids from the environment, so start-up hands the configured lists over there.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

namespace config_keys {
inline constexpr std::string_view wg_application_ids = "wg_application_ids";
inline constexpr std::string_view lesta_application_ids = "lesta_application_ids";
} // namespace config_keys

// The list as the core reads it (ids joined by commas alone) from a player's comma-separated text,
// where blanks around an entry and empty entries are forgiven. A list without ids is an error with
// index 0; otherwise the error is the 1-based position of the first entry that is not 32 lowercase
// hexadecimal digits.
std::expected<std::string, std::size_t> normalized_application_ids(std::string_view text);

// Every id cut to its last four characters ("***a1b2, ***c3d4"): the ids are a player's credentials.
std::wstring masked_application_ids(std::string_view ids);

// Start-up: exports each configured, well-formed list to the core unless the environment already
// sets a non-empty value, and logs which ids are used, masked.
void apply_configured_application_ids();

} // namespace kestrova
