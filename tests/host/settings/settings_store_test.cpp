/*
 * Exercises the settings functions against a real config.json in the data folder that the whole
 * test process shares. SetUp removes the file before a test body runs, so tests do not see each
 * other's keys. A test then stores values through write_config_string or a typed save function and
 * reads them back through the typed readers. The region test goes one step further and follows a
 * stored value into the process environment.
 */
#include <windows.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "settings/settings.h"
#include "test_data_folder.h"

namespace {

using kestrova::DisplayField;

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // This overload reports a failed removal through the error code and does not throw; a file
        // that is not there is no error.
        std::error_code ignored;
        std::filesystem::remove(config, ignored);
    }
    // Built with the fixture, before SetUp runs, so the path is ready when SetUp removes the file.
    const std::filesystem::path config = kestrova::test::process_data_folder() / L"config.json";
};

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[64] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 64);
    // The call returns the length without the terminator when the value fits, and the needed size
    // with it when it does not. So 63 characters is the longest value returned; an empty variable
    // also gives 0 and reads as unset.
    return length == 0 || length >= 64 ? L"<unset>" : std::wstring(buffer, length);
}

TEST_F(SettingsStore, LivesInTheDataFolder) {
    EXPECT_EQ(std::filesystem::path(kestrova::config_path()), config);
    EXPECT_EQ(config.parent_path().filename(), L"Kestrova");
}

TEST_F(SettingsStore, NoFileMeansEveryKeyAbsent) {
    EXPECT_EQ(kestrova::read_config_string("lang"), std::nullopt);
    EXPECT_FALSE(kestrova::has_stored_language());
    EXPECT_EQ(kestrova::load_display_fields(), kestrova::DisplayFields{});
    const kestrova::OverlaySettings overlay = kestrova::read_overlay_settings();
    EXPECT_EQ(overlay.sort_mode, kestrova::SortMode::client);
    EXPECT_EQ(overlay.max_nick_chars, 24);
}

TEST_F(SettingsStore, StoresKeysForTheNextReader) {
    kestrova::write_config_string("lang", "xx");
    EXPECT_TRUE(kestrova::has_stored_language()); // any string marks a language as chosen
    kestrova::write_config_string("sort_mode", "7");
    kestrova::write_config_string("max_nick_chars", "2");
    const kestrova::OverlaySettings overlay = kestrova::read_overlay_settings();
    EXPECT_EQ(overlay.sort_mode,
              kestrova::SortMode::client); // outside 1..4 counts as 1 here too, as at start-up
    // The stored 2 is raised to the minimum of 3; it does not fall back to 24, the value used when
    // the key is absent.
    EXPECT_EQ(overlay.max_nick_chars, 3);
    EXPECT_EQ(kestrova::read_config_string("lang"), "xx");
}

TEST_F(SettingsStore, DisplayFieldsRoundTripThroughTheFile) {
    kestrova::DisplayFields fields;
    fields[DisplayField::battles] = false;
    fields[DisplayField::smart_display] = false;
    kestrova::save_display_fields(fields);
    // Pins the digits themselves, since a round trip alone would still pass if saving and loading
    // changed together. Two fields were cleared above but four digits are 0, so the defaults
    // account for the rest.
    EXPECT_EQ(kestrova::read_config_string("display_fields"), "110110111010");
    EXPECT_EQ(kestrova::load_display_fields(), fields);
}

TEST_F(SettingsStore, TheBattleHistoryIsOnUnlessTurnedOff) {
    EXPECT_TRUE(kestrova::load_battle_history());
    kestrova::save_battle_history(false);
    EXPECT_EQ(kestrova::read_config_string("battle_history"), "0");
    EXPECT_FALSE(kestrova::load_battle_history());
    // Text that is neither absent nor "0" also reads as on.
    kestrova::write_config_string("battle_history", "anything");
    EXPECT_TRUE(kestrova::load_battle_history());
}

TEST_F(SettingsStore, ExportsOnlyAUsableRegion) {
    const wchar_t* variable = kestrova::publisher_entry("wg").region_variable.c_str();
    ASSERT_STREQ(variable, L"KESTROVA_WG_REGION");
    ::SetEnvironmentVariableW(variable, L"inherited");

    kestrova::write_config_string("wg_region", "EU");
    kestrova::apply_stored_region();
    // A refused value leaves the variable as it was inherited; it is not cleared.
    EXPECT_EQ(environment(variable), L"inherited");

    kestrova::write_config_string("wg_region", "asia");
    kestrova::apply_stored_region();
    EXPECT_EQ(environment(variable), L"asia"); // the Win32 environment, which the core reads
    // The C runtime keeps its own copy of the environment, which SetEnvironmentVariableW does not
    // update, so both are checked.
    const wchar_t* runtime = _wgetenv(variable);
    ASSERT_NE(runtime, nullptr);
    EXPECT_STREQ(runtime, L"asia");
}

} // namespace
