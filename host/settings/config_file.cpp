/*
 * Keeps settings as one JSON object per file and guards file access with a single mutex shared by
 * every ConfigFile in the process. A read parses the whole file afresh and caches nothing. An
 * update holds the lock from its read through the caller's change to the replacement of the file,
 * so two updates in this process cannot drop each other's keys. Single-string reads and writes are
 * built on those two paths.
 */
#include "json/minjson.h"
#include "log/host_log.h"
#include "settings/settings.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace kestrova {

namespace {

std::optional<minjson::Value::Object> parse_object(const std::string& text) {
    std::optional<minjson::Value> parsed = minjson::parse_json(text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return std::move(parsed->as_object());
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A file the player edited into something that no longer parses (a stray comma) is theirs: it is
// kept beside as "config.json.bad", replacing an older one, before a new file takes its place.
bool keep_unusable(const std::wstring& path, std::string_view text, const RetryWait& wait) {
    const std::wstring kept = path + L".bad";
    if (!replace_file_contents(kept, text, wait)) {
        log_to_file(win32::last_error_message(L"Settings not written: keeping the unreadable " + path +
                                              L" as " + kept));
        return false;
    }
    log_to_file(L"Settings file " + path + L" could not be read as settings; kept as " + kept +
                L", a new one is written");
    return true;
}

// Expects settings_mutex() to be held by the caller. A missing file, a failed read and text that
// is not a JSON object all give nothing.
std::optional<minjson::Value::Object> read_object_unlocked(const std::wstring& path) {
    const std::optional<std::string> text = read_whole_file(path);
    return text ? parse_object(*text) : std::nullopt;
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

// `change` runs with settings_mutex() held, and that mutex is not recursive, so it must not call
// read() or update() on any ConfigFile.
bool ConfigFile::update(const std::function<void(minjson::Value::Object&)>& change) const {
    const std::lock_guard lock(settings_mutex());
    const std::expected<std::string, ReadProblem> text = read_existing_file_patiently(path_, wait_);
    // A missing file goes on with an empty object. One that exists but cannot be read stops here,
    // since writing would replace settings nobody has seen.
    if (!text && text.error() == ReadProblem::unreadable) {
        log_to_file(win32::last_error_message(L"Settings not written: reading " + path_));
        return false;
    }
    // content that does not parse to an object is replaced, not merged, once a copy of it is kept
    std::optional<minjson::Value::Object> current = text ? parse_object(*text) : std::nullopt;
    // Blank text holds nothing to keep, so it is replaced without a copy. When the copy fails, the
    // player's text stays where it is.
    if (text && !current && !is_blank(*text) && !keep_unusable(path_, *text, wait_)) {
        return false;
    }
    minjson::Value config(std::move(current).value_or(minjson::Value::Object{}));
    change(config.as_object());
    return replace_file_contents(path_, minjson::format_json(config), wait_);
}

bool ConfigFile::write_string(std::string_view key, std::string_view value) const {
    return update([&](minjson::Value::Object& config) { config[std::string(key)] = minjson::Value(value); });
}

} // namespace kestrova
