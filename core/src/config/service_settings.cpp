#include "config/service_settings.h"

#include <algorithm>

#include "config/compiled_defaults.h"
#include "config/environment.h"

namespace kestrova::core {

WgRegion wg_region_from(const std::optional<std::string>& value) noexcept {
    if (value == "na") {
        return WgRegion::na;
    }
    if (value == "asia") {
        return WgRegion::asia;
    }
    return WgRegion::eu;
}

std::string setting_or_default(const std::optional<std::string>& override_value, std::string_view fallback) {
    if (override_value && !override_value->empty()) {
        return *override_value;
    }
    return std::string(fallback);
}

namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

ApplicationIds application_ids(std::string_view variable, std::string_view fallback) {
    const auto value = environment_utf8(variable);
    if (value && !value->empty()) {
        return parse_application_ids(*value, variable);
    }
    if (fallback.find_first_not_of(" \t,") == std::string_view::npos) {
        // the build has none either: say so, and where one goes, rather than blame an empty default
        return std::unexpected("no application id is set: set " + std::string(variable) +
                               " to yours (32 hexadecimal digits; several separated by commas)");
    }
    return parse_application_ids(fallback, "the compiled-in default of " + std::string(variable));
}

} // namespace

ApplicationIds parse_application_ids(std::string_view csv, std::string_view source) {
    std::vector<std::string> ids;
    for (std::size_t position = 1;; ++position) {
        const auto comma = csv.find(',');
        const auto item = trimmed(csv.substr(0, comma));
        if (!item.empty()) {
            if (item.size() != 32 || !std::ranges::all_of(item, is_hex_digit)) {
                return std::unexpected(std::string(source) + ": item " + std::to_string(position) +
                                       " is not an application id (32 hexadecimal digits)");
            }
            std::string& id = ids.emplace_back(item);
            std::ranges::transform(id, id.begin(),
                                   [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c; });
        }
        if (comma == std::string_view::npos) {
            break;
        }
        csv.remove_prefix(comma + 1);
    }
    if (ids.empty()) {
        return std::unexpected(std::string(source) + ": no application id");
    }
    return ids;
}

WgRegion current_wg_region() {
    return wg_region_from(environment_utf8("KESTROVA_WG_REGION"));
}

std::string wg_api_host(WgRegion region) {
    switch (region) {
    case WgRegion::na:
        return setting_or_default(environment_utf8("KESTROVA_WG_API_HOST_NA"), compiled::wg_api_host_na);
    case WgRegion::asia:
        return setting_or_default(environment_utf8("KESTROVA_WG_API_HOST_ASIA"), compiled::wg_api_host_asia);
    case WgRegion::eu:
        break;
    }
    return setting_or_default(environment_utf8("KESTROVA_WG_API_HOST_EU"), compiled::wg_api_host_eu);
}

std::string lesta_api_host() {
    return setting_or_default(environment_utf8("KESTROVA_LESTA_API_HOST"), compiled::lesta_api_host);
}

ApplicationIds wg_application_ids() {
    return application_ids("KESTROVA_WG_APPLICATION_IDS", compiled::wg_application_ids);
}

ApplicationIds lesta_application_ids() {
    return application_ids("KESTROVA_LESTA_APPLICATION_IDS", compiled::lesta_application_ids);
}

std::string tank_db_base() {
    if (auto base = environment_utf8("KESTROVA_TANKS_DB_BASE")) {
        return std::move(*base);
    }
    return compiled::default_tank_db_base;
}

} // namespace kestrova::core
