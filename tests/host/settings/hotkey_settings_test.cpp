/*
 * Checks how two stored hotkey settings are read: when the hotkey applies, and which executables
 * count as the game. Unusable values fall back to defaults, and a path is then compared with the
 * resulting names.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "json/minjson.h"
#include "settings/hotkey_settings.h"

namespace kestrova {
namespace {

TEST(HotkeyScope, OnlyAlwaysLeavesTheDefault) {
    EXPECT_EQ(hotkey_scope_of(std::string("always")), HotkeyScope::always);
    // The comparison is exact, so a capital letter is enough to fall back, just like an absent or
    // empty value.
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>{}, std::optional<std::string>("game_in_front"),
          std::optional<std::string>("Always"), std::optional<std::string>("")}) {
        EXPECT_EQ(hotkey_scope_of(stored), HotkeyScope::game_in_front) << stored.value_or("(absent)");
    }
    EXPECT_EQ(hotkey_scope_of(std::string(hotkey_scope_text(HotkeyScope::always))), HotkeyScope::always);
}

// The text must be valid JSON with an object at the top, because the parse result is used without
// a check.
std::vector<std::wstring> listed(const char* json) {
    const std::optional<minjson::Value> config = minjson::parse_json(json);
    return game_processes_in(config->as_object());
}

// Names are trimmed, and entries that are empty or not strings are skipped one by one. The
// defaults return only when no name is left or the value is not a list.
TEST(GameProcesses, TakesTheUsableNamesOrTheDefaults) {
    const std::vector<std::wstring> defaults = default_game_processes();
    EXPECT_EQ(listed(R"({"game_processes": [" fake-game.exe ", 7, "", "wotblitz.exe"]})"),
              (std::vector<std::wstring>{L"fake-game.exe", L"wotblitz.exe"}));
    EXPECT_EQ(listed(R"({"game_processes": ["танки.exe"]})"), (std::vector<std::wstring>{L"танки.exe"}));
    for (const char* unusable : {R"({})", R"({"game_processes": []})", R"({"game_processes": ["  ", null]})",
                                 R"({"game_processes": "wotblitz.exe"})"}) {
        EXPECT_EQ(listed(unusable), defaults) << unusable;
    }
}

// Only the part after the last slash of either kind counts, in any case. A folder called
// wotblitz.exe therefore doesn't match, nor does a path that ends in a backslash.
TEST(GameProcesses, MatchesTheFileNameAsWindowsComparesIt) {
    const std::vector<std::wstring> games{L"wotblitz.exe", L"fake-game.exe"};
    EXPECT_TRUE(is_game_executable(LR"(C:\Games\World\WoTBlitz.EXE)", games));
    EXPECT_TRUE(is_game_executable(L"fake-game.exe", games));
    EXPECT_TRUE(is_game_executable(LR"(\\?\D:\x/fake-game.exe)", games));
    EXPECT_FALSE(is_game_executable(LR"(C:\Windows\explorer.exe)", games));
    EXPECT_FALSE(is_game_executable(LR"(C:\wotblitz.exe\other.exe)", games));
    EXPECT_FALSE(is_game_executable(LR"(C:\Games\)", games));
    EXPECT_FALSE(is_game_executable(L"", games));
}

} // namespace
} // namespace kestrova
