/*
 * Turns two config.json members into the hotkey scope and the list of executables that count as
 * the game, and tests an image path against that list. Conversion is kept apart from file access:
 * the read and save functions fetch or store the member, and the others work only on values passed
 * in. Unusable stored values fall back to defaults.
 */
#include "settings/hotkey_settings.h"

#include <windows.h>

#include "log/utf8.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

std::wstring_view trimmed(std::wstring_view text) noexcept {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Both slash kinds end a folder, so "C:\Games\wotblitz.exe" gives "wotblitz.exe". A path ending in
// a slash gives an empty name, which matches no game.
std::wstring_view file_name_of(std::wstring_view path) noexcept {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

} // namespace

HotkeyScope hotkey_scope_of(const std::optional<std::string>& stored) noexcept {
    return stored && *stored == "always" ? HotkeyScope::always : HotkeyScope::game_in_front;
}

std::string_view hotkey_scope_text(HotkeyScope scope) noexcept {
    return scope == HotkeyScope::always ? "always" : "game_in_front";
}

std::vector<std::wstring> default_game_processes() {
    // the Steam, Game Center and Microsoft Store builds share one name; then the Lesta client
    return {L"wotblitz.exe", L"tanksblitz.exe"};
}

std::vector<std::wstring> game_processes_in(const minjson::Value::Object& config) {
    const auto member = config.find(std::string(config_keys::game_processes));
    std::vector<std::wstring> names;
    if (member != config.end() && member->second.is_array()) {
        for (const minjson::Value& item : member->second.as_array()) {
            // An entry of another type is skipped alone; the names around it still count.
            if (!item.is_string()) {
                continue;
            }
            const std::wstring name = from_utf8(item.as_string());
            if (const std::wstring_view usable = trimmed(name); !usable.empty()) {
                names.emplace_back(usable);
            }
        }
    }
    return names.empty() ? default_game_processes() : names;
}

bool is_game_executable(std::wstring_view image_path, const std::vector<std::wstring>& games) {
    const std::wstring_view name = file_name_of(image_path);
    if (name.empty()) {
        return false;
    }
    for (const std::wstring& game : games) {
        // the file system's own comparison: ordinal, ignoring case
        if (::CompareStringOrdinal(name.data(), static_cast<int>(name.size()), game.data(),
                                   static_cast<int>(game.size()), TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

HotkeyScope read_hotkey_scope() {
    return hotkey_scope_of(read_config_string(config_keys::hotkeys));
}

void save_hotkey_scope(HotkeyScope scope) {
    write_config_string(config_keys::hotkeys, hotkey_scope_text(scope));
}

std::vector<std::wstring> read_game_processes() {
    const std::optional<minjson::Value::Object> config = config_file().read();
    // A member that is present is never rewritten, even when it is unusable and the defaults serve
    // in its place.
    if (config && config->contains(std::string(config_keys::game_processes))) {
        return game_processes_in(*config);
    }
    const std::vector<std::wstring> defaults = default_game_processes();
    config_file().update([&defaults](minjson::Value::Object& stored) {
        auto& member = stored[std::string(config_keys::game_processes)];
        // The lock was released between read() and update(), so another writer may have stored a
        // list meanwhile; an array found now is kept.
        if (!member.is_array()) {
            minjson::Value::Array names;
            for (const std::wstring& name : defaults) {
                names.emplace_back(to_utf8(name));
            }
            member = minjson::Value(std::move(names));
        }
    });
    return defaults;
}

} // namespace kestrova
