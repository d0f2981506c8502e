/*
 * Carries application ids from config.json or from the player into each publisher's environment
 * variable, which application_ids_in_use reads back. The two sources differ in rank: apply leaves
 * a variable that is already set alone, while store_application_id and clear_application_ids
 * replace it and change the config entry too. Ids that reach the log or the display are masked
 * first.
 */
#include "settings/application_ids.h"

#include <windows.h>

#include <algorithm>

#include <kestrova/text/application_id_list.h>

#include "log/host_log.h"
#include "settings/publishers.h"
#include "settings/settings.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Trims spaces only and returns a view into `text`, so the text must outlive it. For "  ab " the
// first letter is at 2 and the last at 3, which gives a length of 2.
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

void set_environment(const PublisherEntry& publisher, std::string_view ids) {
    win32::set_environment_value(publisher.ids_variable.c_str(), from_utf8(ids));
}

void apply(const PublisherEntry& publisher) {
    // Read first, so a publisher with nothing configured leaves no line in the log.
    const std::optional<std::string> configured = read_config_string(publisher.ids_config_key);
    if (!configured || is_blank(*configured)) {
        return;
    }
    const std::wstring key = from_utf8(publisher.ids_config_key);
    if (environment_sets(publisher.ids_variable.c_str())) {
        log_to_file(L"config.json " + key + L" not used: " + publisher.ids_variable + L" is set");
        return;
    }
    // One refused entry keeps the whole list out. An error of 0 means that the list was empty, any
    // other value is the number of the entry.
    const auto ids = normalized_application_ids(*configured);
    if (!ids) {
        log_to_file(L"config.json " + key + L" not used: " +
                    (ids.error() == 0
                         ? std::wstring(L"it holds no ids")
                         : L"entry " + std::to_wstring(ids.error()) + L" is not 32 hexadecimal digits"));
        return;
    }
    set_environment(publisher, *ids);
    log_to_file(publisher.name + L" application ids from config.json: " + masked_application_ids(*ids));
}

} // namespace

// Joins the ids with bare commas, the form that masked_application_ids splits on.
std::expected<std::string, std::size_t> normalized_application_ids(std::string_view text) {
    const auto ids = text::parse_application_id_list(text);
    if (!ids) {
        return std::unexpected(ids.error());
    }
    std::string joined;
    for (const std::string& id : *ids) {
        joined += (joined.empty() ? "" : ",") + id;
    }
    return joined;
}

std::wstring masked_application_ids(std::string_view ids) {
    std::wstring shown;
    for (;;) {
        const auto comma = ids.find(',');
        const std::string_view id = ids.substr(0, comma);
        if (!shown.empty()) {
            shown += L", ";
        }
        // Shows the last four characters: "12345678,abcdef01" becomes "***5678, ***ef01". The min
        // keeps the start position from wrapping below zero when a piece is shorter than four.
        shown += L"***" + from_utf8(id.substr(id.size() - std::min<std::size_t>(id.size(), 4)));
        if (comma == std::string_view::npos) {
            return shown;
        }
        ids.remove_prefix(comma + 1);
    }
}

void apply_configured_application_ids() {
    for (const PublisherEntry& publisher : publishers()) {
        apply(publisher);
    }
}

std::optional<std::string> typed_application_id(std::wstring_view line) {
    constexpr std::wstring_view blanks = L" \t\r\n";
    const auto first = line.find_first_not_of(blanks);
    if (first == std::wstring_view::npos) {
        return std::nullopt;
    }
    line = line.substr(first, line.find_last_not_of(blanks) - first + 1);
    std::string id;
    for (const wchar_t c : line) {
        // Lowers A to F alone, so "AB12" becomes "ab12"; other letters stay and are left to the
        // final check.
        if (c >= L'A' && c <= L'F') {
            id += static_cast<char>(c - L'A' + L'a');
        } else if (c < 0x80) {
            // Narrowing is right only below 0x80. Without the limit U+0130 would lose its high
            // byte and turn into the digit 0.
            id += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return text::is_application_id(id) ? std::optional(std::move(id)) : std::nullopt;
}

// Does not check `id`; the caller passes one that typed_application_id accepted. The config keeps
// it for later, the variable makes it count now.
void store_application_id(std::uint8_t publisher, std::string_view id) {
    const PublisherEntry& entry = publisher_entry(publisher);
    write_config_string(entry.ids_config_key, id);
    set_environment(entry, id);
    log_to_file(entry.name + L" application id set by the player: " + masked_application_ids(id));
}

void clear_application_ids(std::uint8_t publisher) {
    const PublisherEntry& entry = publisher_entry(publisher);
    write_config_string(entry.ids_config_key, "");
    // An empty value counts as unset, and apply skips the blank config entry as well, so neither
    // brings the old ids back.
    set_environment(entry, "");
    log_to_file(entry.name + L" application ids cleared by the player");
}

// Reads the variable rather than config.json, because a variable set beforehand wins over the
// config. The result is empty when it is unset or does not parse.
std::wstring application_ids_in_use(std::uint8_t publisher) {
    const std::optional<std::wstring> value =
        win32::environment_value(publisher_entry(publisher).ids_variable.c_str());
    if (!value) {
        return {};
    }
    const auto normalized = normalized_application_ids(to_utf8(*value));
    return normalized ? masked_application_ids(*normalized) : std::wstring();
}

// Splits at commas and skips blank pieces, so "abcd, ,ef01" becomes "…abcd, …ef01".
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
