/*
 * Drives the settings file through reads and writes, where a write changes one string member,
 * keeps the others and swaps the new text in by a rename. Tests put raw text in place with
 * write_whole_file, go through ConfigFile, then check the raw text, the log and what is left in
 * the folder. The cases run from absent and unusable content to many writers, an unlocked reader
 * and a file held by another program. Each test has its own folder, but log.txt belongs to the
 * whole process, so log checks look only at what was added.
 */
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "log/utf8.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "test_data_folder.h"
#include "win32/handles.h"

namespace {

using kestrova::ConfigFile;
using kestrova::test::TempFolder;
using kestrova::win32::UniqueFile;
using minjson::Value;
using std::chrono::milliseconds;

// A file that cannot be read turns into a marker, so a comparison fails with readable text.
std::string read_text(const std::wstring& path) {
    return kestrova::read_whole_file(path).value_or("<missing>");
}

// Any other name is a leftover, such as a temporary file or a .bad copy. An empty folder passes
// too, so this does not prove that config.json exists.
bool only_config_left(const TempFolder& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename() != L"config.json") {
            return false;
        }
    }
    return true;
}

TEST(ConfigFile, MissingFileReadsAsAbsent) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"config.json").wstring());
    EXPECT_EQ(config.read(), std::nullopt);
    EXPECT_EQ(config.read_string("lang"), std::nullopt);
}

TEST(ConfigFile, WriteKeepsOtherMembersAndRewritesTheWhole) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"config.json").wstring());
    ASSERT_TRUE(kestrova::write_whole_file(config.path(),
                                           R"({"lang": "uk", "overlay_positions": {"opacity": 0.85}})"));

    ASSERT_TRUE(config.write_string("sort_mode", "3"));

    const std::string text = read_text(config.path());
    const std::optional<Value> written = minjson::parse_json(text);
    ASSERT_TRUE(written && written->is_object()) << text;
    EXPECT_EQ(written->as_object().size(), 3u);
    EXPECT_EQ(config.read_string("lang"), "uk");
    EXPECT_EQ(config.read_string("sort_mode"), "3");
    const Value* positions = written->find("overlay_positions");
    ASSERT_TRUE(positions && positions->is_object());
    EXPECT_EQ(*positions, Value(Value::Object{{"opacity", 0.85}}));
    // The text is laid out afresh: two spaces for each level, so four here, and numbers with six
    // decimals, which turns 0.85 into 0.850000 without changing its value.
    EXPECT_NE(text.find("    \"opacity\": 0.850000"), std::string::npos) << text;
    EXPECT_TRUE(only_config_left(folder));
}

TEST(ConfigFile, UnusableContentIsReplacedByTheWrittenKey) {
    const struct {
        const char* name;
        const char* content;
    } cases[] = {
        {"garbage", "hello"},
        {"top value not an object", R"(["lang", "en"])"},
        {"truncated object", R"({"lang": "en", "sort_mode": )"},
    };
    const std::wstring log_path = (kestrova::test::process_data_folder() / L"log.txt").wstring();
    for (const auto& c : cases) {
        const TempFolder folder("config-file");
        const ConfigFile config((folder / L"config.json").wstring());
        const std::wstring kept = config.path() + L".bad";
        // An older copy is already there, so the test also covers keeping the text when the name
        // is in use.
        ASSERT_TRUE(kestrova::write_whole_file(kept, "an older unusable file"));
        ASSERT_TRUE(kestrova::write_whole_file(config.path(), c.content));
        EXPECT_EQ(config.read_string("lang"), std::nullopt) << c.name;
        // The search further down starts at this length, so a path logged for an earlier case does
        // not count.
        const std::string log_before = read_text(log_path);
        ASSERT_TRUE(config.write_string("max_nick_chars", "12")) << c.name;
        EXPECT_EQ(read_text(config.path()), "{\n  \"max_nick_chars\": \"12\"\n}") << c.name;
        // the player's text is kept, in place of the older copy, and the log says where
        EXPECT_EQ(read_text(kept), c.content) << c.name;
        const std::string log = read_text(log_path);
        EXPECT_NE(log.find(kestrova::to_utf8(kept), log_before.size()), std::string::npos) << c.name;
    }
}

// Blank text holds nothing worth keeping and a usable object is updated, so neither is set aside
// as .bad.
TEST(ConfigFile, BlankOrUsableContentLeavesNoBadCopy) {
    for (const char* content : {"", " \r\n", R"({"lang": "en"})"}) {
        const TempFolder folder("config-file");
        const ConfigFile config((folder / L"config.json").wstring());
        ASSERT_TRUE(kestrova::write_whole_file(config.path(), content));
        ASSERT_TRUE(config.write_string("sort_mode", "2"));
        EXPECT_TRUE(only_config_left(folder)) << content;
    }
}

TEST(ConfigFile, NonStringValueCountsAsAbsentAndIsReplaced) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"config.json").wstring());
    // The text is a valid object, so just the two values count as absent: the number 3 is not
    // converted to a string, and null is not taken for an empty one.
    ASSERT_TRUE(kestrova::write_whole_file(config.path(), R"({"sort_mode": 3, "lang": null})"));
    EXPECT_EQ(config.read_string("sort_mode"), std::nullopt);
    EXPECT_EQ(config.read_string("lang"), std::nullopt);
    ASSERT_TRUE(config.write_string("sort_mode", "2"));
    EXPECT_EQ(config.read_string("sort_mode"), "2");
}

// The write does not create the folder, and when it fails it leaves no temporary file behind
// either.
TEST(ConfigFile, WriteIntoAMissingFolderFailsCleanly) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"absent\\config.json").wstring());
    EXPECT_FALSE(config.write_string("lang", "en"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// If two writers read the same old object, the later one would drop the other's key, so reading,
// changing and replacing must run as one step. The keys are all distinct, which makes 8 * 20 = 160
// members the only right count.
TEST(ConfigFile, ConcurrentWritersNeverLoseAKey) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"config.json").wstring());
    constexpr int writers = 8;
    constexpr int keys_each = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        // t is copied because the loop changes it while the threads run; config can be a
        // reference, as the threads are joined before it goes away.
        threads.emplace_back([&config, t] {
            for (int k = 0; k < keys_each; ++k) {
                config.write_string("key_" + std::to_string(t) + "_" + std::to_string(k), std::to_string(k));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::optional<Value::Object> final_config = config.read();
    ASSERT_TRUE(final_config);
    EXPECT_EQ(final_config->size(), static_cast<std::size_t>(writers * keys_each));
    for (int t = 0; t < writers; ++t) {
        for (int k = 0; k < keys_each; ++k) {
            EXPECT_EQ(
                kestrova::config_string(*final_config, "key_" + std::to_string(t) + "_" + std::to_string(k)),
                std::to_string(k));
        }
    }
    EXPECT_TRUE(only_config_left(folder));
}

// A reader that does not take the settings lock (another process, say) must still never see a
// half-written file: the replacing rename swaps whole contents.
TEST(ConfigFile, UnlockedReaderAlwaysSeesAWholeFile) {
    const TempFolder folder("config-file");
    const ConfigFile config((folder / L"config.json").wstring());
    // The long value makes the file large enough for a partial write to show, and its key marks a
    // whole file for the reader.
    ASSERT_TRUE(config.write_string("padding", std::string(20000, 'x')));
    std::atomic<bool> done{false};
    // A plain int will do: the writer alone changes it, and the test reads it after the join.
    int failed_writes = 0;
    std::thread writer([&] {
        for (int i = 0; i < 150; ++i) {
            failed_writes += config.write_string("counter", std::to_string(i)) ? 0 : 1;
        }
        done = true;
    });
    int reads = 0;
    int missing = 0;
    int broken = 0;
    while (!done) {
        const std::optional<std::string> text = kestrova::read_whole_file(config.path());
        ++reads;
        if (!text) {
            ++missing;
        } else if (const std::optional<Value> parsed = minjson::parse_json(*text);
                   !parsed || !parsed->find("padding")) {
            ++broken;
        }
        ::Sleep(1);
    }
    writer.join();
    EXPECT_EQ(failed_writes, 0);
    // Without a single read the two zero counts below would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(config.read_string("counter"), "149");
    EXPECT_TRUE(only_config_left(folder));
}

// What another program does when it opens config.json without sharing it: every open of ours fails
// with a sharing violation until the handle is closed.
UniqueFile hold_without_sharing(const std::wstring& path) {
    // Share mode 0 is what shuts others out. The caller owns the handle and ends the hold by
    // resetting it or leaving its scope.
    return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

constexpr const char* six_settings = R"({"lang": "uk", "wg_region": "eu", "sort_mode": "2",)"
                                     R"( "max_nick_chars": "12", "display_fields": "111111",)"
                                     R"( "overlay_positions": {"opacity": 0.5}})";

TEST(ConfigFile, FileHeldForAMomentIsWaitedForAndKeepsEveryOtherSetting) {
    const TempFolder folder("config-file");
    const std::wstring path = (folder / "config.json").wstring();
    ASSERT_TRUE(kestrova::write_whole_file(path, six_settings));
    UniqueFile holder = hold_without_sharing(path);
    ASSERT_TRUE(holder);
    int waits = 0;
    // The callback is told of each wait. Letting go in the third one makes the next attempt
    // succeed, so the count must stop at 3, and the test does not depend on the clock.
    const ConfigFile config(path, [&](milliseconds) {
        if (++waits == 3) {
            holder.reset(); // the other program lets go while we wait
        }
    });

    EXPECT_TRUE(config.write_string("sort_mode", "3"));
    EXPECT_EQ(waits, 3);
    const std::optional<Value::Object> written = config.read();
    ASSERT_TRUE(written);
    // Still six, as sort_mode was replaced and not added; a writer that took the held file for an
    // empty one would leave one.
    EXPECT_EQ(written->size(), 6u);
    EXPECT_EQ(kestrova::config_string(*written, "sort_mode"), "3");
    EXPECT_EQ(kestrova::config_string(*written, "lang"), "uk");
    EXPECT_EQ(kestrova::config_string(*written, "max_nick_chars"), "12");
}

TEST(ConfigFile, FileHeldForLongerIsLeftAsItIsAndTheFailureLogged) {
    const TempFolder folder("config-file");
    const std::wstring path = (folder / "config.json").wstring();
    ASSERT_TRUE(kestrova::write_whole_file(path, six_settings));
    const std::string log_before = read_text((kestrova::test::process_data_folder() / L"log.txt").wstring());
    milliseconds waited{0};
    {
        // The inner scope closes this handle before the file is read again below; otherwise our
        // own read would meet the sharing violation too.
        const UniqueFile holder = hold_without_sharing(path);
        ASSERT_TRUE(holder);
        const ConfigFile config(path, [&](milliseconds wait) { waited += wait; });
        EXPECT_FALSE(config.write_string("sort_mode", "3"));
    }
    // The waits are added up from the callback, not measured: the write must hold out for about
    // two seconds in total and then give up.
    EXPECT_GE(waited, milliseconds(1500));
    EXPECT_LE(waited, milliseconds(2500));
    EXPECT_EQ(read_text(path), six_settings);
    EXPECT_TRUE(only_config_left(folder));

    const std::string log = read_text((kestrova::test::process_data_folder() / L"log.txt").wstring());
    // substr throws when the offset lies past the end, so the log must have grown before it is
    // cut.
    ASSERT_GT(log.size(), log_before.size());
    const std::string added = log.substr(log_before.size());
    EXPECT_NE(added.find("Settings not written: reading "), std::string::npos) << added;
    EXPECT_NE(added.find("(32)"), std::string::npos) << added; // ERROR_SHARING_VIOLATION
}

} // namespace
