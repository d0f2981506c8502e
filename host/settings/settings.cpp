/*
 * Gives the host typed access to config.json through free functions over a ConfigFile built anew
 * for each call. Loads hand the raw optional string to a rule function, and saves turn the value
 * back into text first. The region functions also carry a stored code into an environment variable
 * and read it back, so a stored choice shows in exported_region only after export_region has run.
 */
#include "settings/settings.h"

#include <filesystem>

#include "log/host_log.h"
#include "win32/file_system.h"

namespace kestrova {

std::wstring config_path() {
    return (std::filesystem::path(get_data_folder()) / L"config.json").wstring();
}

ConfigFile config_file() {
    return ConfigFile(config_path());
}

std::optional<std::string> read_config_string(std::string_view key) {
    return config_file().read_string(key);
}

void write_config_string(std::string_view key, std::string_view value) {
    config_file().write_string(key, value); // a failed write is dropped; the caller keeps its value
}

bool has_stored_language() {
    return read_config_string(config_keys::lang).has_value();
}

void apply_stored_region() {
    for (const PublisherEntry& publisher : publishers()) {
        if (const std::optional<std::string> region = stored_region(publisher)) {
            export_region(publisher, *region);
        }
    }
}

std::optional<std::string> stored_region(const PublisherEntry& publisher) {
    if (!publisher.chooses_region()) {
        return std::nullopt;
    }
    // An absent key arrives as nullopt, so usable_region settles missing and stored codes in one
    // place.
    return usable_region(publisher, read_config_string(publisher.region_config_key));
}

void export_region(const PublisherEntry& publisher, std::string_view code) {
    win32::set_environment_value(publisher.region_variable.c_str(), from_utf8(code));
}

std::wstring exported_region(const PublisherEntry& publisher) {
    if (!publisher.chooses_region()) {
        return {};
    }
    // The variable may be inherited rather than set by export_region, so its value passes the same
    // usable_region check as a stored code. Unset or unusable, it gives way to the first region's
    // code.
    const std::optional<std::wstring> set = win32::environment_value(publisher.region_variable.c_str());
    const std::optional<std::string> usable =
        usable_region(publisher, set ? std::optional<std::string>(to_utf8(*set)) : std::nullopt);
    return from_utf8(usable ? *usable : publisher.regions.front().code);
}

DisplayFields load_display_fields() {
    return display_fields_from(read_config_string(config_keys::display_fields));
}

void save_display_fields(const DisplayFields& fields) {
    write_config_string(config_keys::display_fields, display_fields_text(fields));
}

bool load_battle_history() {
    // An absent key gives nullopt, which differs from "0" and so yields true; "1" and an empty
    // string do too.
    return read_config_string(config_keys::battle_history) != std::optional<std::string>("0");
}

void save_battle_history(bool on) {
    write_config_string(config_keys::battle_history, on ? "1" : "0");
}

std::wstring history_path() {
    return (std::filesystem::path(get_data_folder()) / L"history.sqlite").wstring();
}

OverlaySettings read_overlay_settings() {
    // one parse for both keys, so the pair comes from the same version of the file
    const std::optional<minjson::Value::Object> config = config_file().read();
    // With no readable object both keys become nullopt, leaving the outcome to the rule functions.
    auto string_of = [&](std::string_view key) {
        return config ? config_string(*config, key) : std::nullopt;
    };
    return OverlaySettings{stored_sort_mode(string_of(config_keys::sort_mode)),
                           overlay_nick_chars(string_of(config_keys::max_nick_chars))};
}

} // namespace kestrova
