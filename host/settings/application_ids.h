#pragma once

// A player's own application ids for the statistics services, brought in config.json. The core reads
// its ids from the environment, so start-up hands the configured lists over there.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Each publisher's list lives in config.json under its key of the core's publisher list.

// The list as the core reads it (lower-case ids joined by commas alone) from a player's comma-separated
// text, by the core's own rule (kestrova/text/application_id_list.h). A list without ids is an error
// with index 0; otherwise the error is the 1-based position of the first entry that is not 32
// hexadecimal digits.
std::expected<std::string, std::size_t> normalized_application_ids(std::string_view text);

// Every id cut to its last four characters ("***a1b2, ***c3d4"): the ids are a player's credentials.
std::wstring masked_application_ids(std::string_view ids);

// Start-up: exports each configured, well-formed list to the core unless the environment already
// sets a non-empty value, and logs which ids are used, masked.
void apply_configured_application_ids();

// One id as a player types or pastes it: blanks around it are dropped and capitals lowered; nothing
// unless 32 hexadecimal digits remain.
std::optional<std::string> typed_application_id(std::wstring_view line);

// The player's id replaces the publisher's list in config.json and in the environment, so that the
// core uses it from the next export on: the player's own choice wins over a variable set before.
// `publisher` is the core's publisher byte.
void store_application_id(std::uint8_t publisher, std::string_view id);
// Removes the publisher's list from config.json and the environment.
void clear_application_ids(std::uint8_t publisher);
// The ids the core is handed now, masked ("***1a2b, ***c3d4"); empty when there are none.
std::wstring application_ids_in_use(std::uint8_t publisher);

// The core's refused ids ("1a2b, 3c4d") as the console shows them: "…1a2b, …3c4d".
std::wstring refused_ids_text(std::wstring_view tails);

} // namespace kestrova
