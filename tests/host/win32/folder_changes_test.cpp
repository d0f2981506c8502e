#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_folder.h"
#include "win32/folder_changes.h"

namespace kestrova::win32 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr DWORD names = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

void write_file(const fs::path& path, std::string_view bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | mode);
    out << bytes;
}

// Every report that comes within `limit`, then within 200 ms of the last; the watch is re-armed each time.
FolderReport collect(FolderChanges& watch, std::chrono::milliseconds limit = 1000ms) {
    FolderReport all;
    const UniqueEvent never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    FolderChanges* const watches[] = {&watch};
    while (!all.ended && !wait_for_changes(never.get(), watches, limit)) {
        FolderReport report = watch.take();
        if (!report.any()) {
            break;
        }
        all.overflowed = all.overflowed || report.overflowed;
        all.ended = all.ended || report.ended;
        all.names.insert(all.names.end(), report.names.begin(), report.names.end());
        limit = 200ms;
    }
    return all;
}

// What the watchers rely on: a file made, written when writes are asked for, and removed, each
// reported after the last (the read was armed again), with the names of what changed.
TEST(FolderChanges, ReportsNamesAndWritesAndKeepsReporting) {
    const test::TempFolder folder{"changes"};
    const auto watch = FolderChanges::open(folder.path(), names | FILE_NOTIFY_CHANGE_SIZE, false);
    ASSERT_NE(watch, nullptr);

    write_file(folder / L"data.wotreplay", "");
    const FolderReport made = collect(*watch);
    EXPECT_TRUE(made.may_concern(L"DATA.wotreplay"));
    EXPECT_FALSE(made.may_concern(L"data.replay"));
    EXPECT_FALSE(made.overflowed);

    write_file(folder / L"data.wotreplay", "12345678", std::ios::app);
    EXPECT_TRUE(collect(*watch).may_concern(L"data.wotreplay"));

    fs::remove(folder / L"data.wotreplay");
    EXPECT_TRUE(collect(*watch).may_concern(L"data.wotreplay"));
    EXPECT_FALSE(watch->ended());
}

// A replays folder's watch sees a recording folder made after it began and the live file made in it.
TEST(FolderChanges, WithSubfoldersReportsAFileInAFolderMadeLater) {
    const test::TempFolder folder{"changes"};
    const auto watch = FolderChanges::open(folder.path(), names, true);
    ASSERT_NE(watch, nullptr);
    fs::create_directory(folder / L"recording_a.wotbreplay");
    EXPECT_TRUE(collect(*watch).may_concern(L"recording_a.wotbreplay"));
    write_file(folder / L"recording_a.wotbreplay" / L"data.wotreplay", "");
    EXPECT_TRUE(collect(*watch).may_concern(L"data.wotreplay"));
}

// A buffer too small for one entry loses what happened: the report says to look again, and the
// watch still reports what comes next.
TEST(FolderChanges, ABufferThatOverflowsAsksForALookAndStaysArmed) {
    const test::TempFolder folder{"changes"};
    const auto watch = FolderChanges::open(folder.path(), names, false, 8);
    ASSERT_NE(watch, nullptr);
    write_file(folder / L"players_1.json", "[]");
    const FolderReport lost = collect(*watch);
    EXPECT_TRUE(lost.overflowed);
    EXPECT_TRUE(lost.may_concern(L"anything"));
    EXPECT_FALSE(lost.ended);
    write_file(folder / L"players_2.json", "[]");
    EXPECT_TRUE(collect(*watch).any());
}

// The game removes a battle's recording folder: while a watch holds it, its name stays, on Windows
// as under Wine, and goes once the watch lets go. So the monitor watches a recording folder itself
// only while its live file waits for the header.
TEST(FolderChanges, AFolderRemovedWhileWatchedGoesOnceTheWatchLetsGo) {
    const test::TempFolder folder{"changes"};
    const fs::path recording = folder / L"recording_a.wotbreplay";
    fs::create_directory(recording);
    write_file(recording / L"data.wotreplay", "12345678");
    auto watch = FolderChanges::open(recording, names, false);
    ASSERT_NE(watch, nullptr);
    std::error_code ignored;
    fs::remove_all(recording, ignored);
    EXPECT_TRUE(collect(*watch).may_concern(L"data.wotreplay"));
    watch.reset();
    EXPECT_FALSE(fs::exists(recording));
}

TEST(FolderChanges, NoneForAMissingFolderOrWhenSwitchedOff) {
    const test::TempFolder folder{"changes"};
    EXPECT_EQ(FolderChanges::open(folder / L"missing", names, false), nullptr);
    {
        const test::ScopedEnv off("KESTROVA_FOLDER_NOTIFICATIONS", std::string("0"));
        EXPECT_FALSE(folder_notifications_enabled());
        EXPECT_EQ(FolderChanges::open(folder.path(), names, false), nullptr);
    }
    const test::ScopedEnv on("KESTROVA_FOLDER_NOTIFICATIONS", std::string("1"));
    EXPECT_NE(FolderChanges::open(folder.path(), names, false), nullptr);
}

} // namespace
} // namespace kestrova::win32
