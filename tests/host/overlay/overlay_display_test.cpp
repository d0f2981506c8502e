#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "eventually.h"
#include "overlay/battle_state.h"
#include "overlay/overlay_display.h"
#include "overlay/overlay_messages.h"
#include "overlay/players_watcher.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "test_data_folder.h"
#include "win32/file_system.h"

namespace kestrova::overlay {
namespace {

using namespace std::chrono_literals;

class DisplaySettings : public ::testing::Test {
protected:
    const test::TempFolder folder{"overlay"};
    // Built from the folder declared above it, so the folder has to stay first: members are
    // initialised in order of declaration.
    OverlayLaunch launch{.players_file = folder.file(L"players_1.json"),
                         .settings_file = folder.file(L"config.json")};

    OverlayDisplay display;

    // Writes the settings and loads them into the same display object again, so a test can also
    // see whether a value from an earlier load is replaced.
    const OverlayDisplay& loaded(std::string_view config) {
        EXPECT_TRUE(write_whole_file(launch.settings_file, config));
        load_display_settings(display, launch);
        return display;
    }
};

TEST_F(DisplaySettings, NicknameLengthComesFromTheLaunchUnlessItIsOutOfRange) {
    struct Case {
        int launched;
        const char* stored;
        int expected;
    };
    // A launched 12 is within 3 to 24 and wins over the stored 20. A launched 40 is outside, so
    // the stored 20 is used, and a stored 30 is clamped to 24. When the stored text has no number,
    // as with "x", the result for a launched 1 is 3.
    for (const Case& c : {Case{12, "20", 12}, Case{40, "20", 20}, Case{1, " 7 chars", 7}, Case{40, "30", 24},
                          Case{1, "x", 3}, Case{0, "2", 3}}) {
        launch.nick_length = c.launched;
        const std::string config = std::string(R"({"max_nick_chars": ")") + c.stored + "\"}";
        EXPECT_EQ(loaded(config).nick_length, c.expected) << c.launched << " " << c.stored;
    }
}

TEST_F(DisplaySettings, DisplayFieldsOverrideTheLaunchFlagsWhenLongEnough) {
    launch.columns = {true, false, true, false, true, false};
    // the seventh character is the tank statistics
    EXPECT_EQ(loaded(R"({"display_fields": "0101111"})").columns,
              (ColumnSet{false, true, false, true, true, true}));
    EXPECT_TRUE(display.smart_display);
    EXPECT_EQ(loaded(R"({"display_fields": "0101110"})").columns,
              (ColumnSet{false, true, false, true, true, false}));

    // older, shorter texts leave the launch's tank statistics flag as it is
    EXPECT_EQ(loaded(R"({"display_fields": "010111"})").columns,
              (ColumnSet{false, true, false, true, true, false}));
    EXPECT_TRUE(display.smart_display);

    EXPECT_EQ(loaded(R"({"display_fields": "01011"})").columns,
              (ColumnSet{false, true, false, true, true, false}));
    EXPECT_FALSE(display.smart_display);

    EXPECT_EQ(loaded(R"({"display_fields": "0101"})").columns,
              (ColumnSet{true, false, true, false, true, false}));
    EXPECT_FALSE(display.smart_display);

    // a launch with its defaults shows them: the tank statistics and the rating, not the tank rating
    launch.columns = OverlayLaunch{}.columns;
    EXPECT_EQ(loaded(R"({"display_fields": "010111"})").columns,
              (ColumnSet{false, true, false, true, true, true, true, false}));
    EXPECT_EQ(loaded(R"({"display_fields": "0101110000"})").columns,
              (ColumnSet{false, true, false, true, true, false, true, false}));
    EXPECT_EQ(loaded(R"({"display_fields": "010111000001"})").columns,
              (ColumnSet{false, true, false, true, true, false, false, true}));
}

TEST_F(DisplaySettings, RowsAndStatusComeFromTheLaunch) {
    ASSERT_TRUE(write_whole_file(launch.players_file, R"([{"nickname": "a", "team_number": 1}])"));
    launch.status_message = L"Fetching";
    // An empty settings path falls back to the default one, as the check on config_path() shows.
    launch.settings_file.clear();
    load_display_settings(display, launch);
    EXPECT_EQ(display.settings_file, config_path());
    const RowsSnapshot snapshot = display.snapshot();
    ASSERT_EQ(snapshot.rows.size(), 1U);
    // arriving rows clear the status, for good
    EXPECT_TRUE(snapshot.status_message.empty());
    // A missing file gives nullopt, not an empty list, so a caller can tell the two apart.
    EXPECT_EQ(read_players_file(folder.file(L"missing.json")), std::nullopt);
}

// The watcher against a real players file, with change notifications on (and a safety net longer
// than any wait here, so that what it sees it was told) or off (it polls); an empty recording folder
// means "in battle", a path that does not exist means the battle is over.
class Watcher : public ::testing::TestWithParam<bool> {
protected:
    const test::TempFolder folder{"overlay"};
    const test::ScopedEnv notifications{"KESTROVA_FOLDER_NOTIFICATIONS", std::string(GetParam() ? "1" : "0")};
    OverlayDisplay display;
    StopSignal stop;
    std::atomic<int> repaints{0};
    std::atomic<int> battle_ends{0};
    std::thread thread;

    void start(std::wstring recording_folder) {
        display.players_file = folder.file(L"players_1.json");
        display.recording_folder = std::move(recording_folder);
        thread = std::thread([this] {
            players_watcher(display, stop,
                            {[this] { ++repaints; },
                             [this] {
                                 ++battle_ends;
                             }},
                            60s);
        });
    }
    void TearDown() override {
        stop.request();
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::size_t row_count() const { return display.snapshot().rows.size(); }
};

TEST_P(Watcher, FollowsThePlayersFileDuringTheBattle) {
    display.set_status_message(L"Fetching");
    start(L"");
    ASSERT_TRUE(write_whole_file(display.players_file, "[]"));
    std::this_thread::sleep_for(400ms);
    // an empty list keeps the status, and shows nothing new to repaint for
    EXPECT_EQ(display.snapshot().status_message, L"Fetching");
    EXPECT_EQ(repaints.load(), 0);

    ASSERT_TRUE(write_whole_file(display.players_file, R"([{"nickname": "a"}, {"nickname": "b"}])"));
    ASSERT_TRUE(test::eventually([&] { return row_count() == 2; }, 3s, 10ms));
    EXPECT_TRUE(display.snapshot().status_message.empty());
    EXPECT_EQ(display.dirty.load(), 1);

    // a half-written file keeps what is shown
    ASSERT_TRUE(write_whole_file(display.players_file, R"([{"nickname": "a"}, {"nick)"));
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(row_count(), 2U);

    std::filesystem::remove(display.players_file);
    EXPECT_TRUE(test::eventually([&] { return row_count() == 0; }, 3s, 10ms));
}

TEST_P(Watcher, EmptiesTheRowsOnceTheBattleIsOverAndStopsPromptly) {
    ASSERT_TRUE(write_whole_file(folder.file(L"players_1.json"), R"([{"nickname": "a"}])"));
    display.replace_rows({PlayerRow{.nickname = "a"}});
    start(folder.file(L"no-such-recording"));
    EXPECT_TRUE(test::eventually([&] { return row_count() == 0; }, 3s, 10ms));
    EXPECT_EQ(repaints.load(), 1);

    const auto asked = std::chrono::steady_clock::now();
    stop.request();
    thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 250ms);
}

// The game removes the recording folder when the battle ends: the rows go at once, and the end is
// told once, BattleEndCheck::end_after later.
TEST_P(Watcher, TellsTheBattlesEndOnceAfterTheRecordingFolderGoes) {
    const std::filesystem::path recording = folder / L"recording_nick.wotbreplay";
    std::filesystem::create_directories(recording);
    ASSERT_TRUE(write_whole_file((recording / L"data.wotreplay").wstring(), "12345678"));
    ASSERT_TRUE(write_whole_file(folder.file(L"players_1.json"), R"([{"nickname": "a"}])"));
    start(recording.wstring());
    ASSERT_TRUE(test::eventually([&] { return row_count() == 1; }, 3s, 10ms));
    std::this_thread::sleep_for(200ms);

    std::error_code refused;
    std::filesystem::remove_all(recording, refused);
    EXPECT_FALSE(refused) << refused.message();
    // no handle of the watcher keeps the folder's name: the game makes the next battle's folder
    // under the same name
    EXPECT_FALSE(std::filesystem::exists(recording));
    EXPECT_TRUE(test::eventually([&] { return row_count() == 0; }, 3s, 10ms));
    EXPECT_TRUE(std::filesystem::create_directory(recording, refused)) << refused.message();
    EXPECT_EQ(battle_ends.load(), 0);
    EXPECT_TRUE(
        test::eventually([&] { return battle_ends.load() == 1; }, BattleEndCheck::end_after + 2s, 10ms));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(battle_ends.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Notifications, Watcher, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

// A players file that stays as it is is read once, however often the watcher looks; a rewrite, even
// of the same text, is read again.
TEST(PlayersWatch, ReadsAnUnchangedPlayersFileOnce) {
    const test::TempFolder folder{"overlay"};
    OverlayDisplay display;
    display.players_file = folder.file(L"players_1.json");
    const char* const rows = R"([{"nickname": "a"}, {"nickname": "b"}])";
    ASSERT_TRUE(write_whole_file(display.players_file, rows));
    PlayersWatch watch(display);
    for (int look = 0; look < 6; ++look) {
        watch.reread();
    }
    EXPECT_EQ(watch.reads(), 1U);
    EXPECT_EQ(display.snapshot().rows.size(), 2U);
    std::this_thread::sleep_for(20ms); // a write time of its own
    ASSERT_TRUE(write_whole_file(display.players_file, rows));
    watch.reread();
    watch.reread();
    EXPECT_EQ(watch.reads(), 2U);
}

// One watcher re-read after another, against a real players file: a repaint for a change of what
// the windows show, and none for a rainbow on screen, whose frames are the overlay thread's own.
TEST(PlayersWatch, AsksForARepaintWhenWhatIsShownChanges) {
    const test::TempFolder folder{"overlay"};
    OverlayDisplay display;
    display.players_file = folder.file(L"players_1.json");
    const std::wstring battle_on; // no folder to look in: in battle
    const std::wstring battle_off = folder.file(L"no-such-recording");
    display.recording_folder = battle_off;
    display.set_status_message(L"Fetching");
    PlayersWatch watch(display);

    struct Step {
        const char* what;
        const char* file; // nullptr: no players file
        const std::wstring& recording_folder;
        bool rainbow_shown; // what the last paint reported
        bool repaint;
    };
    const char* const veteran = R"([{"nickname": "a"}, {"nickname": "v", "battles": 150000}])";
    const Step steps[] = {
        {"nothing yet, no battle", nullptr, battle_off, false, false},
        {"the battle starts: the empty table's status line changes", nullptr, battle_on, false, true},
        {"an empty players list keeps the status", "[]", battle_on, false, false},
        {"rows arrive", R"([{"nickname": "a"}, {"nickname": "b"}])", battle_on, false, true},
        {"the same rows re-read", R"([{"nickname": "a"}, {"nickname": "b"}])", battle_on, false, false},
        {"the same rows written differently", R"([ {"nickname":"a"},{"nickname":"b"} ])", battle_on, false,
         false},
        {"a half-written file", R"([{"nickname": "a"}, {"nick)", battle_on, false, false},
        {"a veteran of 150,000 battles arrives", veteran, battle_on, false, true},
        {"and is painted in the rainbow: the overlay animates it", veteran, battle_on, true, false},
        {"the rainbow cell is hidden (battles column off)", veteran, battle_on, false, false},
        {"the battle ends: the rows go", veteran, battle_off, false, true},
        {"after the battle", veteran, battle_off, false, false},
    };
    for (const Step& step : steps) {
        if (step.file != nullptr) {
            ASSERT_TRUE(write_whole_file(display.players_file, step.file));
        } else {
            std::filesystem::remove(display.players_file);
        }
        display.recording_folder = step.recording_folder;
        display.animated.store(step.rainbow_shown);
        display.dirty.store(0);
        EXPECT_EQ(watch.reread(), step.repaint) << step.what;
        EXPECT_EQ(watch.battle_on(), step.recording_folder.empty()) << step.what;
    }
    EXPECT_TRUE(display.snapshot().rows.empty());
}

// Looks as a string, one every 500 ms: '+' the live recording is there, '.' it is not. Gives the
// looks that ended the battle ('E').
std::string battle_ends_in(std::string_view looks) {
    BattleEndCheck check;
    const BattleEndCheck::Clock::time_point start{};
    std::string ends;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const bool ended = check.observe(start + 500ms * static_cast<int>(i), looks[i] == '+') ==
                           BattleEndCheck::Outcome::battle_ended;
        ends += ended ? 'E' : ' ';
    }
    return ends;
}

TEST(OverlayMessages, TheWinChanceTravelsToAHundredthAndAnUnknownOneStaysUnknown) {
    const struct {
        std::optional<double> sent;
        std::optional<double> received;
    } cases[] = {
        {57.4321, 57.43},     {5.0, 5.0},
        {95.0, 95.0},         {0.0, 0.0},
        {100.0, 100.0},       {std::nullopt, std::nullopt},
        {-1.0, std::nullopt}, {100.5, std::nullopt},
    };
    for (const auto& c : cases) {
        const OverlayMessage message = set_allies_win_chance(c.sent);
        EXPECT_EQ(message.message, msg_win_chance);
        EXPECT_EQ(allies_win_chance_of(message.wparam), c.received) << c.sent.value_or(-99);
    }
}

TEST(BattleEnd, ThreeSecondsWithoutTheLiveRecordingEndTheBattleOnce) {
    struct Case {
        const char* looks;
        const char* ends;
    };
    for (const Case& c : {
             Case{"+.......", "       E"},                 // 3 s after the first look without it
             Case{"+.......+.....", "       E      "},     // a short gap after it does not end it again
             Case{"+......+......", "              "},     // 2.5 s is a gap, not an end
             Case{"+.......+.......", "       E       E"}, // the next battle ends again
             Case{"..........", "      E   "},             // an overlay started after the battle
         }) {
        EXPECT_EQ(battle_ends_in(c.looks), c.ends) << c.looks;
    }
    BattleEndCheck check;
    const BattleEndCheck::Clock::time_point start{};
    EXPECT_FALSE(check.end_due().has_value());
    check.observe(start, false);
    EXPECT_EQ(check.end_due(), start + BattleEndCheck::end_after);
    check.observe(start + BattleEndCheck::end_after, false);
    EXPECT_FALSE(check.in_battle());
    EXPECT_FALSE(check.end_due().has_value()); // told once: nothing more to wait for
}

TEST(BattleEnd, AnEmptyRecordingFolderMeansInBattle) {
    EXPECT_TRUE(has_live_recording_or_unset(L""));
    const test::TempFolder folder{"overlay"};
    EXPECT_FALSE(has_live_recording_or_unset(folder.file(L"absent")));
    // A folder exists but is not a regular file, so this check tells more than whether the path is
    // there.
    EXPECT_FALSE(win32::is_regular_file(folder.path().wstring()));
    ASSERT_TRUE(write_whole_file(folder.file(L"f"), "x"));
    EXPECT_TRUE(win32::is_regular_file(folder.file(L"f")));
}

} // namespace
} // namespace kestrova::overlay
