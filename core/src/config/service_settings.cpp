/*
 * Resolves a publisher's region, host and application ids, and the tank list base, from
 * environment variables with compiled defaults behind them. The first three functions decide from
 * values passed in; the later ones read the environment and mostly hand the result to them.
 * Regions are returned as references into the publisher's own region list, not as copies.
 */
#include "config/service_settings.h"

#include <kestrova/text/application_id_list.h>

#include "config/compiled_defaults.h"
#include "config/environment.h"

namespace kestrova::core {

const ServiceRegion& region_from(const PublisherInfo& publisher,
                                 const std::optional<std::string>& value) noexcept {
    if (value) {
        for (const ServiceRegion& region : publisher.regions) {
            // A lone region's empty code must not count as a match for a variable that is set but
            // empty.
            if (!region.code.empty() && region.code == *value) {
                return region;
            }
        }
    }
    // front() needs a non-empty list, which the compile-time check on the publisher table ensures.
    return publisher.regions.front();
}

std::string setting_or_default(const std::optional<std::string>& override_value, std::string_view fallback) {
    if (override_value && !override_value->empty()) {
        return *override_value;
    }
    return std::string(fallback);
}

ApplicationIds parse_application_ids(std::string_view csv, std::string_view source) {
    auto ids = text::parse_application_id_list(csv);
    if (ids) {
        return std::move(*ids);
    }
    // Error 0 means that the list held no item at all; another number is the position of the bad
    // item, so 2 gives "item 2 is not an application id".
    if (ids.error() == 0) {
        return std::unexpected(std::string(source) + ": no application id");
    }
    return std::unexpected(std::string(source) + ": item " + std::to_string(ids.error()) +
                           " is not an application id (32 hexadecimal digits)");
}

const ServiceRegion& current_region(const PublisherInfo& publisher) {
    if (publisher.region_variable.empty()) {
        return publisher.regions.front();
    }
    // The temporary string dies with this statement, but the returned reference points into the
    // publisher's regions and stays valid.
    return region_from(publisher, environment_utf8(publisher.region_variable));
}

std::string api_host(const ServiceRegion& region) {
    return setting_or_default(environment_utf8(region.host_variable), region.default_host);
}

ApplicationIds application_ids(const PublisherInfo& publisher) {
    const auto value = environment_utf8(publisher.ids_variable);
    // A non-empty variable settles the matter even when its list is malformed: the caller gets the
    // error, and the compiled ids are not tried instead.
    if (value && !value->empty()) {
        return parse_application_ids(*value, publisher.ids_variable);
    }
    // A default made only of spaces, tabs and commas, such as " , ", counts as having no ids.
    if (std::string_view(publisher.compiled_ids).find_first_not_of(" \t,") == std::string_view::npos) {
        // the build has none either: say so, and where one goes, rather than blame an empty default
        return std::unexpected("no application id is set: set " + std::string(publisher.ids_variable) +
                               " to yours (32 hexadecimal digits; several separated by commas)");
    }
    return parse_application_ids(publisher.compiled_ids,
                                 "the compiled-in default of " + std::string(publisher.ids_variable));
}

std::string tank_db_base() {
    // Does not go through setting_or_default, because that would replace an empty value with the
    // default.
    if (auto base = environment_utf8("KESTROVA_TANKS_DB_BASE")) {
        return std::move(*base);
    }
    return compiled::default_tank_db_base;
}

} // namespace kestrova::core
