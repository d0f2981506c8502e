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

// Every report that comes within `limit` after the last one; the watch is re-armed each time.
FolderReport collect(FolderChanges& watch, std::chrono::milliseconds limit = 1000ms) {
    FolderReport all;
    const UniqueEvent never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    FolderChanges* const watches[] = {&watch};
    while (!wait_for_changes(never.get(), watches, limit)) {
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

// What the consumers rely on: names in the folder and in subfolders made after the watch began,
// writes when asked for, and a second change after the first (the read was armed again).
TEST(FolderChanges, ReportsNamesInSubfoldersMadeLaterAndWritesAndKeepsReporting) {
    const test::TempFolder folder{"changes"};
    const auto watch = FolderChanges::open(folder.path(), names | FILE_NOTIFY_CHANGE_SIZE, true);
    ASSERT_NE(watch, nullptr);

    fs::create_directory(folder / L"recording_a.wotbreplay");
    write_file(folder / L"recording_a.wotbreplay" / L"data.wotreplay", "");
    FolderReport made = collect(*watch);
    EXPECT_TRUE(made.may_concern(L"data.wotreplay")) << made.names.size() << " names";
    EXPECT_FALSE(made.overflowed);

    write_file(folder / L"recording_a.wotbreplay" / L"data.wotreplay", "12345678", std::ios::app);
    EXPECT_TRUE(collect(*watch).may_concern(L"data.wotreplay"));

    fs::remove(folder / L"recording_a.wotbreplay" / L"data.wotreplay");
    const FolderReport gone = collect(*watch);
    EXPECT_TRUE(gone.may_concern(L"data.wotreplay"));
    EXPECT_FALSE(gone.may_concern(L"data.replay"));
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

TEST(FolderReport, ConcernsANameOnlyAsAWholeComponent) {
    const FolderReport report{{L"recording_a.wotbreplay\\DATA.wotreplay", L"xplayers_1.json"}};
    EXPECT_TRUE(report.may_concern(L"data.wotreplay"));
    EXPECT_FALSE(report.may_concern(L"players_1.json"));
    EXPECT_TRUE(report.may_concern(L"xplayers_1.json"));
}

} // namespace
} // namespace kestrova::win32
