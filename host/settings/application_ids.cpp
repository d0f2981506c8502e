/*
 * Moves application ids between config.json, the environment and the log, with one IdList per
 * publisher naming the places. Configured ids are normalized and copied to the environment
 * variable unless that is already set; an id the player types replaces both the config entry and
 * the variable, so it counts in this process and is kept in the settings. Ids reach the log or a
 * caller's display text masked to their last characters.
 */
#include "settings/application_ids.h"

#include <windows.h>

#include <algorithm>

#include "log/host_log.h"
#include "settings/settings.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

// Uppercase digits are refused here; typed_application_id lowers them before it asks.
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
    // The last search cannot fail, since a non-blank character was found above. For " ab " first
    // is 1 and last is 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::wstring_view trimmed_wide(std::wstring_view text) {
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// Set and not empty: the core treats an empty value as unset, so the configured ids apply then.
bool environment_sets(const wchar_t* name) {
    return win32::environment_value(name).has_value();
}

// Ties a publisher's config key to its environment variable and to the name used in log lines.
struct IdList {
    std::string_view key;
    const wchar_t* variable;
    const wchar_t* publisher;
};

constexpr IdList wargaming_list{config_keys::wg_application_ids, L"KESTROVA_WG_APPLICATION_IDS",
                                L"Wargaming"};
constexpr IdList lesta_list{config_keys::lesta_application_ids, L"KESTROVA_LESTA_APPLICATION_IDS", L"Lesta"};

const IdList& list_of(std::uint8_t publisher) {
    // Any value other than lesta_publisher selects the Wargaming list.
    return publisher == lesta_publisher ? lesta_list : wargaming_list;
}

void set_environment(const IdList& list, std::string_view ids) {
    win32::set_environment_value(list.variable, from_utf8(ids));
}

// An unset or blank entry is passed over silently; the other refusals are logged. The variable is
// looked at before the ids are parsed, so a value from outside wins over config.json even when the
// configured list is malformed. One bad entry rejects the whole list.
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
    set_environment(list, *ids);
    log_to_file(std::wstring(list.publisher) + L" application ids from config.json: " +
                masked_application_ids(*ids));
}

} // namespace

// Returns the ids joined by bare commas, or an error number: 0 when there is no entry at all, else
// the 1-based place of the first malformed one. Empty entries are dropped but still counted, so a
// valid id, a blank entry and then "xyz" give the error 3, the place the player sees in the file.
std::expected<std::string, std::size_t> normalized_application_ids(std::string_view text) {
    std::string ids;
    std::size_t position = 0;
    for (;;) {
        const auto comma = text.find(',');
        // Without a comma the count is npos, so substr takes the rest of the text as the last
        // entry.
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
        // Taking the smaller of the size and 4 keeps the start in range: a 32-character id is cut
        // from index 28, one of three characters from index 0.
        shown += L"***" + from_utf8(id.substr(id.size() - std::min<std::size_t>(id.size(), 4)));
        if (comma == std::string_view::npos) {
            return shown;
        }
        ids.remove_prefix(comma + 1);
    }
}

void apply_configured_application_ids() {
    apply(wargaming_list);
    apply(lesta_list);
}

std::optional<std::string> typed_application_id(std::wstring_view line) {
    constexpr std::wstring_view blanks = L" \t\r\n";
    const auto first = line.find_first_not_of(blanks);
    if (first == std::wstring_view::npos) {
        return std::nullopt;
    }
    line = line.substr(first, line.find_last_not_of(blanks) - first + 1);
    std::string id;
    // Only A to F are lowered; other ASCII characters pass through and are left to
    // is_application_id. Anything from 0x80 up is refused here, before a narrowing cast could turn
    // it into a different character.
    for (const wchar_t c : line) {
        if (c >= L'A' && c <= L'F') {
            id += static_cast<char>(c - L'A' + L'a');
        } else if (c < 0x80) {
            id += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return is_application_id(id) ? std::optional(std::move(id)) : std::nullopt;
}

// Expects an id in the form typed_application_id returns, as it is stored without a check here.
void store_application_id(std::uint8_t publisher, std::string_view id) {
    const IdList& list = list_of(publisher);
    write_config_string(list.key, id);
    set_environment(list, id);
    log_to_file(std::wstring(list.publisher) + L" application id set by the player: " +
                masked_application_ids(id));
}

void clear_application_ids(std::uint8_t publisher) {
    const IdList& list = list_of(publisher);
    write_config_string(list.key, "");
    set_environment(list, "");
    log_to_file(std::wstring(list.publisher) + L" application ids cleared by the player");
}

// Reads the environment rather than config.json, since a variable set from outside overrides the
// configured ids. The result is empty both when the variable has no value and when its list does
// not normalize.
std::wstring application_ids_in_use(std::uint8_t publisher) {
    const std::optional<std::wstring> value = win32::environment_value(list_of(publisher).variable);
    if (!value) {
        return {};
    }
    const auto normalized = normalized_application_ids(to_utf8(*value));
    return normalized ? masked_application_ids(*normalized) : std::wstring();
}

// Turns "1a2b, 3c4d" into "…1a2b, …3c4d"; empty pieces between commas are dropped, so they leave
// no stray ellipsis.
std::wstring refused_ids_text(std::wstring_view tails) {
    std::wstring shown;
    for (;;) {
        const auto comma = tails.find(L',');
        const std::wstring_view tail = trimmed_wide(tails.substr(0, comma));
        if (!tail.empty()) {
            shown += (shown.empty() ? L"…" : L", …") + std::wstring(tail);
        }
        if (comma == std::wstring_view::npos) {
            return shown;
        }
        tails.remove_prefix(comma + 1);
    }
}

} // namespace kestrova
