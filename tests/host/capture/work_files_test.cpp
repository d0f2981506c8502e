#include <gtest/gtest.h>

#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "capture_test_support.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::file_names;
using test::write_bytes;

TEST(WorkFolderCleanup, RemovesOlderPlayersFilesTemporariesThenEveryCopy) {
    test::TempFolder work{"capture"};
    // a cut-off write of an older players file goes; one of the current file may still be written
    for (const wchar_t* name :
         {L"players_1.json", L"players_2.json", L"data_1.wotreplay", L"x.wotreplay.tmp", L"PLAYERS_OLD.JSON",
          L"config.json", L"log.txt", L"players_1.json.0123abcd.tmp", L"players_2.json.4567ef01.tmp"}) {
        write_bytes(work.path() / name, "x");
    }
    fs::create_directories(work.path() / L"players_dir.json"); // a folder is never a players file
    // the current file is the newest, as a capture's own is when it tidies up
    ASSERT_TRUE(test::set_write_time_ms(work.path() / L"players_2.json", unix_time_ms() + 1000));

    // the current players file is recognised by identity, also through another spelling of its path
    delete_stale_work_files(work.path().wstring(), (work.path() / L"PLAYERS_2.json").wstring());
    EXPECT_EQ(file_names(work.path()),
              (std::vector<std::wstring>{L"config.json", L"data_1.wotreplay", L"log.txt", L"players_2.json",
                                         L"players_2.json.4567ef01.tmp", L"players_dir.json"}));
    delete_recording_copies(work.path().wstring(), 0);
    EXPECT_EQ(file_names(work.path()),
              (std::vector<std::wstring>{L"config.json", L"log.txt", L"players_2.json",
                                         L"players_2.json.4567ef01.tmp", L"players_dir.json"}));

    // without a current file every players file goes, and every temporary one
    delete_stale_work_files(work.path().wstring(), L"");
    EXPECT_EQ(file_names(work.path()),
              (std::vector<std::wstring>{L"config.json", L"log.txt", L"players_dir.json"}));
}

// Two captures that finish together: the earlier one must not take the later one's players file,
// nor the temporary copy of a capture still running.
TEST(WorkFolderCleanup, LeavesALaterPlayersFileAndTheCopiesOfRunningCaptures) {
    test::TempFolder work{"capture"};
    const std::uint64_t base = 1'700'000'000'000ull;
    for (const auto& [name, offset] : {std::pair{L"players_1.json", 0}, std::pair{L"players_2.json", 300},
                                       std::pair{L"players_3.json", 600}, std::pair{L"x.wotreplay.tmp", 0},
                                       std::pair{L"players_1.json.0a.tmp", 0}}) {
        write_bytes(work.path() / name, "x");
        ASSERT_TRUE(test::set_write_time_ms(work.path() / name, base + offset));
    }
    delete_stale_work_files(work.path().wstring(), (work.path() / L"players_2.json").wstring(),
                            OtherCaptures::running);
    EXPECT_EQ(file_names(work.path()), (std::vector<std::wstring>{L"players_1.json.0a.tmp", L"players_2.json",
                                                                  L"players_3.json", L"x.wotreplay.tmp"}));
    delete_stale_work_files(work.path().wstring(), (work.path() / L"players_3.json").wstring());
    EXPECT_EQ(file_names(work.path()), (std::vector<std::wstring>{L"players_3.json"}));
}

TEST(WorkFolderCleanup, KeepsTheNewestCopiesWhenAsked) {
    test::TempFolder work{"capture"};
    const std::uint64_t base = 1'700'000'000'000ull;
    for (int i = 1; i <= 3; ++i) {
        const fs::path copy = work.path() / (L"data_" + std::to_wstring(i) + L".wotreplay");
        write_bytes(copy, "x");
        ASSERT_TRUE(test::set_write_time_ms(copy, base + static_cast<std::uint64_t>(i) * 1000));
    }
    delete_recording_copies(work.path().wstring(), 2);
    EXPECT_EQ(file_names(work.path()), (std::vector<std::wstring>{L"data_2.wotreplay", L"data_3.wotreplay"}));
}

} // namespace
} // namespace kestrova
