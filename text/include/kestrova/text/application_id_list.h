#pragma once

// The one rule for a list of application ids, wherever it comes from (config.json, the environment,
// the build), so that a list the host hands over is the list the core reads.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::text {

// 32 hexadecimal digits, in either case.
bool is_application_id(std::string_view id) noexcept;

// A comma-separated list: blanks (space, tab, CR, LF) around an entry and empty entries are forgiven,
// as people write such lists by hand; the ids come back in lower case, the services' form. A list
// without ids is an error with position 0; otherwise the error is the 1-based position of the first
// entry that is not an application id.
std::expected<std::vector<std::string>, std::size_t> parse_application_id_list(std::string_view text);

} // namespace kestrova::text
