#pragma once

// config.json in the data folder: one JSON object of string values (plus "overlay_positions",
// which the overlay owns). Nothing is cached: every reader parses the file afresh and every
// writer re-reads it and writes it back whole, under one process-wide settings lock, so the main
// thread, the battle monitor and the overlay thread never see a half-written file or lose each
// other's keys. A missing, unreadable or unparsable file reads as if every key were absent.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "json/minjson.h"
#include "settings/publishers.h"
#include "settings/setting_rules.h"

namespace kestrova {

namespace config_keys {
inline constexpr std::string_view lang = "lang";
inline constexpr std::string_view sort_mode = "sort_mode";
inline constexpr std::string_view max_nick_chars = "max_nick_chars";
inline constexpr std::string_view display_fields = "display_fields";
inline constexpr std::string_view overlay_positions = "overlay_positions";
inline constexpr std::string_view battle_history = "battle_history";
} // namespace config_keys

// How a retry waits before its next attempt. The product sleeps; tests hand in their own, to let a
// holder go at a chosen attempt or to add up the waits without sleeping.
using RetryWait = std::function<void(std::chrono::milliseconds)>;
void sleep_before_retry(std::chrono::milliseconds wait);

// A scanner, an editor or the overlay's watcher may hold a file for a moment without sharing:
// calls `attempt` until it succeeds, fails with an error that waiting will not cure, or about two
// seconds of waits (10, 20, ... 190 ms) have passed. The last error is left as `attempt` left it.
bool retry_while_held(const std::function<bool()>& attempt, const RetryWait& wait = sleep_before_retry);

// Whole-file helpers. read_whole_file shares read, write and delete access so that it never
// blocks a writer's replacing rename. write_whole_file truncates and writes in place.
std::optional<std::string> read_whole_file(const std::wstring& path);
bool write_whole_file(const std::wstring& path, std::string_view bytes);

// Why a file's bytes could not be had: there is no such file (or folder), or it exists and could
// not be opened or read; the system error is then left for GetLastError.
enum class ReadProblem { missing, unreadable };
std::expected<std::string, ReadProblem> read_existing_file(const std::wstring& path);
// As read_existing_file, but a file that another program holds without sharing is tried again
// for about two seconds before it counts as unreadable.
std::expected<std::string, ReadProblem> read_existing_file_patiently(const std::wstring& path,
                                                                     const RetryWait& wait);

// Writes a temporary file beside `path`, flushes it and renames it over `path`, so a crash
// leaves either the old or the new content, never a mix. A rename refused because the target is
// held is tried again for about two seconds. The temporary is removed on failure.
bool replace_file_contents(const std::wstring& path, std::string_view bytes,
                           const RetryWait& wait = sleep_before_retry);
// The same without a log line, for a writer that tells of a failure itself: the Win32 error (0 when
// written) and the call that failed with it.
struct FileReplaceFailure {
    std::uint32_t error = 0;
    std::wstring call;
};
FileReplaceFailure replace_file_contents_quietly(const std::wstring& path, std::string_view bytes,
                                                 const RetryWait& wait = sleep_before_retry);

// The lock every read and read-modify-write of config.json holds, including those the battle
// monitor and the overlay make themselves. Held only for file and JSON work.
std::mutex& settings_mutex();

// The member `key` when it holds a string; a value of another type counts as absent.
std::optional<std::string> config_string(const minjson::Value::Object& config, std::string_view key);

// A config.json at a given path. The free functions below use the one in the data folder.
class ConfigFile {
public:
    explicit ConfigFile(std::wstring path, RetryWait wait = sleep_before_retry)
        : path_(std::move(path)), wait_(std::move(wait)) {}
    [[nodiscard]] const std::wstring& path() const noexcept { return path_; }

    // The parsed top-level object; nothing when the file is missing, unparsable or not an object.
    [[nodiscard]] std::optional<minjson::Value::Object> read() const;
    // The key's value when it is a string.
    [[nodiscard]] std::optional<std::string> read_string(std::string_view key) const;
    // Read-modify-write under the settings lock: `change` gets the current object (empty when
    // there is no file, or its content does not parse to an object) and the result is written
    // back whole. `change` must not call into the settings store. False when the file could not be
    // written, or when it exists but stayed unreadable for about two seconds: it is then left
    // as it is, since starting from an empty object would wipe every other setting.
    bool update(const std::function<void(minjson::Value::Object&)>& change) const;
    // Sets `key` to the string `value`, replacing a value of any type.
    bool write_string(std::string_view key, std::string_view value) const;

private:
    std::wstring path_;
    RetryWait wait_;
};

// get_data_folder joined with "config.json".
std::wstring config_path();
ConfigFile config_file();

std::optional<std::string> read_config_string(std::string_view key);
// A write that fails is dropped silently (the caller keeps its own value).
void write_config_string(std::string_view key, std::string_view value);

// "lang" holds a string (any string): false marks the first run.
bool has_stored_language();

// For each publisher that has regions to choose: exports its usable stored region ("wg_region") as the
// core's variable (KESTROVA_WG_REGION); otherwise leaves the environment alone (an inherited value
// stays).
void apply_stored_region();
// The publisher's usable stored region, if any.
std::optional<std::string> stored_region(const PublisherEntry& publisher);
// Sets the publisher's region variable to code, as apply_stored_region does for the stored one.
void export_region(const PublisherEntry& publisher, std::string_view code);
// The region the core asks the publisher's service of now: the usable one its variable names, else the
// first; empty for a publisher with one region.
std::wstring exported_region(const PublisherEntry& publisher);

DisplayFields load_display_fields();
void save_display_fields(const DisplayFields& fields);

// "battle_history": "0" turns the history off; anything else, or nothing, leaves it on. Off deletes
// nothing: the file stays for when it is turned on again.
bool load_battle_history();
void save_battle_history(bool on);
// get_data_folder joined with "history.sqlite".
std::wstring history_path();

// "sort_mode" and "max_nick_chars" by their rules, for the overlay's start record.
OverlaySettings read_overlay_settings();

} // namespace kestrova
