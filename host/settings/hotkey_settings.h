#pragma once

// When the global hotkeys belong to Kestrova, and which programs count as the game for that.
// Stored in config.json as "hotkeys" ("game_in_front" or "always") and "game_processes" (an array of
// executable file names).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/minjson.h"

namespace kestrova {

namespace config_keys {
inline constexpr std::string_view hotkeys = "hotkeys";
inline constexpr std::string_view game_processes = "game_processes";
} // namespace config_keys

// F1 to F4 and Ctrl with minus or plus are keys other programs use (zoom, rename, search): by
// default they are held only while the game or Kestrova's own console is in front.
enum class HotkeyScope { game_in_front, always };

// "always" is always; anything else, or nothing, is the default.
HotkeyScope hotkey_scope_of(const std::optional<std::string>& stored) noexcept;
std::string_view hotkey_scope_text(HotkeyScope scope) noexcept;

// The Windows executables of the supported clients.
std::vector<std::wstring> default_game_processes();

// The "game_processes" member when it is an array holding at least one usable name (strings that
// are not blank; blanks around a name are dropped); the defaults otherwise.
std::vector<std::wstring> game_processes_in(const minjson::Value::Object& config);

// Whether an executable's full path (or bare name) is one of `games`: its file name compared
// without regard to case, as Windows compares file names.
bool is_game_executable(std::wstring_view image_path, const std::vector<std::wstring>& games);

HotkeyScope read_hotkey_scope();
void save_hotkey_scope(HotkeyScope scope);
// The list in force; when config.json has none, the defaults are written there first, so that a
// player who starts the game under another name finds where to add it.
std::vector<std::wstring> read_game_processes();

} // namespace kestrova
