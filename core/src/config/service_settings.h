#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/publishers.h"

namespace kestrova::core {

// Exactly one of the publisher's region codes selects that region; anything else, or no value,
// selects the first.
const ServiceRegion& region_from(const PublisherInfo& publisher,
                                 const std::optional<std::string>& value) noexcept;

// The override when it is set and not empty, otherwise the compiled default.
std::string setting_or_default(const std::optional<std::string>& override_value, std::string_view fallback);

// An application id list, or why it cannot be used: the message names `source` (the variable) and the
// position of the first bad item, never an id, since the ids are credentials.
using ApplicationIds = std::expected<std::vector<std::string>, std::string>;

// A comma-separated list of application ids, read by the rule the host reads config.json by
// (kestrova/text/application_id_list.h); anything it refuses refuses the list, since a client built
// from it could not authenticate.
ApplicationIds parse_application_ids(std::string_view csv, std::string_view source);

// Settings read from the environment at every call, falling back to the compiled defaults.
const ServiceRegion& current_region(const PublisherInfo& publisher);
std::string api_host(const ServiceRegion& region);
ApplicationIds application_ids(const PublisherInfo& publisher);
// KESTROVA_TANKS_DB_BASE is used unchanged whenever it is set and valid Unicode, even when empty.
std::string tank_db_base();

} // namespace kestrova::core
