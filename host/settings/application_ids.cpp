#include "settings/application_ids.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "log/host_log.h"
#include "settings/settings.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

bool is_application_id(std::string_view id) {
    return id.size() == 32 &&
           std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Set and not empty: the core treats an empty value as unset, so the configured ids apply then.
bool environment_sets(const wchar_t* name) {
    return win32::environment_value(name).has_value();
}

struct IdList {
    std::string_view key;
    const wchar_t* variable;
    const wchar_t* publisher;
};

void apply(const IdList& list) {
    const std::optional<std::string> configured = read_config_string(list.key);
    if (!configured || trimmed(*configured).empty()) {
        return;
    }
    const std::wstring key = from_utf8(list.key);
    if (environment_sets(list.variable)) {
        log_to_file(L"config.json " + key + L" not used: " + list.variable + L" is set");
        return;
    }
    const auto ids = normalized_application_ids(*configured);
    if (!ids) {
        log_to_file(L"config.json " + key + L" not used: " +
                    (ids.error() == 0 ? std::wstring(L"it holds no ids")
                                      : L"entry " + std::to_wstring(ids.error()) +
                                            L" is not 32 lowercase hexadecimal digits"));
        return;
    }
    // the runtime's call keeps its own copy of the environment and the Win32 one, which the core
    // reads, in step
    const std::wstring assignment = std::wstring(list.variable) + L"=" + from_utf8(*ids);
    _wputenv(assignment.c_str());
    log_to_file(std::wstring(list.publisher) + L" application ids from config.json: " +
                masked_application_ids(*ids));
}

} // namespace

std::expected<std::string, std::size_t> normalized_application_ids(std::string_view text) {
    std::string ids;
    std::size_t position = 0;
    for (;;) {
        const auto comma = text.find(',');
        const std::string_view entry = trimmed(text.substr(0, comma));
        ++position;
        if (!entry.empty()) {
            if (!is_application_id(entry)) {
                return std::unexpected(position);
            }
            if (!ids.empty()) {
                ids += ',';
            }
            ids += entry;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (ids.empty()) {
        return std::unexpected(std::size_t{0});
    }
    return ids;
}

std::wstring masked_application_ids(std::string_view ids) {
    std::wstring shown;
    for (;;) {
        const auto comma = ids.find(',');
        const std::string_view id = ids.substr(0, comma);
        if (!shown.empty()) {
            shown += L", ";
        }
        shown += L"***" + from_utf8(id.substr(id.size() - std::min<std::size_t>(id.size(), 4)));
        if (comma == std::string_view::npos) {
            return shown;
        }
        ids.remove_prefix(comma + 1);
    }
}

void apply_configured_application_ids() {
    apply({config_keys::wg_application_ids, L"KESTROVA_WG_APPLICATION_IDS", L"Wargaming"});
    apply({config_keys::lesta_application_ids, L"KESTROVA_LESTA_APPLICATION_IDS", L"Lesta"});
}

} // namespace kestrova
