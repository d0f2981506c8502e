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

bool is_application_id(std::string_view id) {
    return id.size() == 32 &&
           std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::vector<std::string>> application_ids(std::string_view variable,
                                                        std::string_view fallback) {
    return parse_application_ids(setting_or_default(environment_utf8(variable), fallback));
}

} // namespace

std::optional<std::vector<std::string>> parse_application_ids(std::string_view csv) {
    std::vector<std::string> ids;
    if (csv.empty()) {
        return std::nullopt;
    }
    for (;;) {
        const auto comma = csv.find(',');
        const auto id = csv.substr(0, comma);
        if (!is_application_id(id)) {
            return std::nullopt;
        }
        ids.emplace_back(id);
        if (comma == std::string_view::npos) {
            return ids;
        }
        csv.remove_prefix(comma + 1);
    }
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

std::optional<std::vector<std::string>> wg_application_ids() {
    return application_ids("KESTROVA_WG_APPLICATION_IDS", compiled::wg_application_ids);
}

std::optional<std::vector<std::string>> lesta_application_ids() {
    return application_ids("KESTROVA_LESTA_APPLICATION_IDS", compiled::lesta_application_ids);
}

std::string tank_db_base() {
    if (auto base = environment_utf8("KESTROVA_TANKS_DB_BASE")) {
        return std::move(*base);
    }
    return compiled::default_tank_db_base;
}

} // namespace kestrova::core
