#include "json/minjson.h"
#include "log/host_log.h"
#include "settings/settings.h"

namespace kestrova {

namespace {

std::optional<minjson::Value::Object> read_object_unlocked(const std::wstring& path) {
    const std::optional<std::string> text = read_whole_file(path);
    if (!text) {
        return std::nullopt;
    }
    std::optional<minjson::Value> parsed = minjson::parse_json(*text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return std::move(parsed->as_object());
}

} // namespace

std::mutex& settings_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<minjson::Value::Object> ConfigFile::read() const {
    const std::lock_guard lock(settings_mutex());
    return read_object_unlocked(path_);
}

std::optional<std::string> config_string(const minjson::Value::Object& config, std::string_view key) {
    const auto it = config.find(std::string(key));
    if (it == config.end() || !it->second.is_string()) {
        return std::nullopt;
    }
    return it->second.as_string();
}

std::optional<std::string> ConfigFile::read_string(std::string_view key) const {
    const std::optional<minjson::Value::Object> config = read();
    return config ? config_string(*config, key) : std::nullopt;
}

bool ConfigFile::update(const std::function<void(minjson::Value::Object&)>& change) const {
    const std::lock_guard lock(settings_mutex());
    // content that does not read as an object is replaced, not merged
    minjson::Value config(read_object_unlocked(path_).value_or(minjson::Value::Object{}));
    change(config.as_object());
    return replace_file_contents(path_, minjson::format_json(config));
}

bool ConfigFile::write_string(std::string_view key, std::string_view value) const {
    return update([&](minjson::Value::Object& config) { config[std::string(key)] = minjson::Value(value); });
}

} // namespace kestrova
