/*
 * Checks how two command-line tools read their words. For the fake game, lists of option and value
 * words go through parse_arguments, and the results feed the folder and file names that depend on
 * the client; for press_key, key names are turned into virtual key codes with a control flag.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "arguments.h"
#include "key_names.h"

namespace kestrova {
namespace {

using fake_game::parse_arguments;

// The smallest list that parses, with the words under test appended, so that a refusal comes from
// those words and not from a missing mandatory option.
std::vector<std::wstring> required(std::vector<std::wstring> more = {}) {
    std::vector<std::wstring> words{L"--replays-folder", L"C:\\r",      L"--nick", L"Me",
                                    L"--recording",      L"b.wotreplay"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(FakeGameArguments, ReadsEveryOptionAndItsDefaults) {
    const auto defaults = parse_arguments(required());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->write_seconds, 3);
    EXPECT_EQ(defaults->hold_seconds, 5);
    EXPECT_FALSE(defaults->stop_after_bytes);
    EXPECT_EQ(defaults->gap_seconds, 0);
    EXPECT_EQ(fake_game::recording_folder_name(*defaults), L"recording_Me.wotbreplay");
    EXPECT_EQ(fake_game::live_file_name(defaults->client), L"data.wotreplay");

    // 0.5 and 2.5 are exact in binary, so they can be compared with plain equality. The hold time
    // of 0 shows that the lower bound itself is accepted.
    const auto all =
        parse_arguments(required({L"--client", L"tanksblitz", L"--write-seconds", L"0.5", L"--hold-seconds",
                                  L"0", L"--stop-after-bytes", L"100", L"--gap-seconds", L"2.5"}));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->write_seconds, 0.5);
    EXPECT_EQ(all->hold_seconds, 0);
    EXPECT_EQ(all->stop_after_bytes, 100u);
    EXPECT_EQ(all->gap_seconds, 2.5);
    EXPECT_EQ(fake_game::recording_folder_name(*all), L"recording_Me.tbreplay");
    EXPECT_EQ(fake_game::live_file_name(all->client), L"data.replay");
}

TEST(FakeGameArguments, RefusesWhatItCannotUse) {
    for (const std::vector<std::wstring>& words : {
             // This list skips the helper because it has to lack a mandatory option.
             std::vector<std::wstring>{L"--nick", L"Me", L"--recording", L"b"}, // no replays folder
             required({L"--client", L"steam"}),
             required({L"--write-seconds", L"-1"}),
             required({L"--hold-seconds", L"soon"}),
             required({L"--gap-seconds", L"-2"}),
             required({L"--stop-after-bytes", L"1e3"}),
             required({L"--verbose"}),
             required({L"--hold-seconds"}),
         }) {
        EXPECT_FALSE(parse_arguments(words)) << words.size();
    }
}

TEST(PressKeyNames, NameTheFunctionKeysAndTheFourControlChords) {
    EXPECT_EQ(press_key::parse_key(L"F1")->key, VK_F1);
    EXPECT_EQ(press_key::parse_key(L"F12")->key, VK_F12);
    const auto shrink = press_key::parse_key(L"ctrl+minus");
    ASSERT_TRUE(shrink);
    EXPECT_EQ(shrink->key, VK_OEM_MINUS);
    EXPECT_TRUE(shrink->control);
    // The main row and the numeric pad have separate virtual key codes, so each sign needs two
    // names.
    EXPECT_EQ(press_key::parse_key(L"ctrl+plus")->key, VK_OEM_PLUS);
    EXPECT_EQ(press_key::parse_key(L"ctrl+numpad-minus")->key, VK_SUBTRACT);
    EXPECT_EQ(press_key::parse_key(L"ctrl+numpad-plus")->key, VK_ADD);
    EXPECT_FALSE(press_key::parse_key(L"F1")->control);
    // Names are matched strictly: the number runs from 1 to 12 without a leading zero, the F is a
    // capital, and control does not combine with a function key.
    for (const wchar_t* bad : {L"F0", L"F13", L"F01", L"f1", L"F", L"ctrl+F1", L""}) {
        EXPECT_FALSE(press_key::parse_key(bad)) << bad;
    }
}

} // namespace
} // namespace kestrova
