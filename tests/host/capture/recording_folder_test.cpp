/*
 * Checks, on real folders with set write times, which recording folder counts as the active one,
 * what happens to the others, and whether a battle is being recorded. The fixture makes the
 * folders under one temporary root. find_active_recording_folder is both a query and a cleanup: by
 * the time it returns, the folders that lost are already deleted, so the tests look at the disk
 * and the log after calling it. Whether a recording is live is a separate question, answered by
 * the data files.
 */
#include <gtest/gtest.h>

#include "capture/recording_folder.h"
#include "capture_test_support.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::write_bytes;

constexpr std::uint64_t minute_ms = 60'000;

class RecordingFolders : public test::CaptureTest {
protected:
    // Makes the folder under the root, with a live file unless live_file is null. age_ms must not
    // exceed the current Unix time, because the subtraction is unsigned.
    fs::path folder(const wchar_t* name, const wchar_t* live_file, std::uint64_t age_ms) {
        const fs::path path = replays_.path() / name;
        fs::create_directories(path);
        if (live_file != nullptr) {
            write_bytes(path / live_file, "live");
        }
        // Set last: writing a file into the folder can refresh the folder's own write time and
        // undo the chosen age.
        EXPECT_TRUE(test::set_write_time_ms(path, unix_time_ms() - age_ms));
        return path;
    }
    test::TempFolder replays_{"capture"};
};

TEST_F(RecordingFolders, CleanupKeepsTheFolderClosestToNowAndTheLookupReturnsIt) {
    // A live file does not protect a folder. Only the distance from now counts, so 30 minutes
    // loses to 1 minute.
    const fs::path old_with_live = folder(L"recording_old.wotbreplay", L"data.replay", 30 * minute_ms);
    const fs::path recent = folder(L"recording_new.tbreplay", nullptr, minute_ms);
    // The capital R breaks the case-sensitive prefix. It is the oldest of the three, so only its
    // name keeps it from deletion.
    const fs::path not_recording = folder(L"Recording_user.wotbreplay", nullptr, 60 * minute_ms);

    const auto active = find_active_recording_folder(replays_.path());
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, recent);
    EXPECT_FALSE(fs::exists(old_with_live));
    EXPECT_TRUE(fs::exists(not_recording)); // not the game's: left alone
    EXPECT_TRUE(test::contains(new_log_lines(), "Cleanup extra recording folder: deleting '" +
                                                    to_utf8(old_with_live.wstring()) + "'"));
    // the survivor has no live file: no battle
    EXPECT_FALSE(has_live_recording(replays_.path()));
    // The same question can be put to the root or to one recording folder.
    EXPECT_FALSE(has_live_recording(recent));
}

TEST_F(RecordingFolders, ARefusedRemovalIsTriedOncePerBattle) {
    const fs::path stale = folder(L"recording_old.wotbreplay", nullptr, 30 * minute_ms);
    write_bytes(stale / L"held.bin", "held");
    // Writing held.bin may have made the folder look new; it would then be closer to now than kept
    // and win the lookup.
    ASSERT_TRUE(test::set_write_time_ms(stale, unix_time_ms() - 30 * minute_ms));
    fs::path kept = folder(L"recording_new.wotbreplay", nullptr, minute_ms);
    // Counts attempts, not successes: the line is logged even when the folder survives.
    const auto deletions = [&] {
        const std::string wanted =
            "Cleanup extra recording folder: deleting '" + to_utf8(stale.wstring()) + "'";
        int count = 0;
        for (const std::string& line : new_log_lines()) {
            count += line.find(wanted) != std::string::npos ? 1 : 0;
        }
        return count;
    };
    {
        // a file held open inside keeps the folder, as Controlled Folder Access refuses the removal
        const win32::UniqueFile holder(::CreateFileW((stale / L"held.bin").c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // The handle shares reading but not deletion, so held.bin cannot be removed while holder
        // lives.
        ASSERT_TRUE(holder);
        EXPECT_EQ(find_active_recording_folder(replays_.path()), kept);
        EXPECT_EQ(find_active_recording_folder(replays_.path()), kept);
        EXPECT_TRUE(fs::exists(stale));
        EXPECT_EQ(deletions(), 1); // the second poll left it alone
    }
    // let go, but the same battle: still not tried again
    EXPECT_EQ(find_active_recording_folder(replays_.path()), kept);
    EXPECT_TRUE(fs::exists(stale));
    EXPECT_EQ(deletions(), 1); // counted from the start of the test
    // the next battle's folder is made anew: one more try, which now succeeds
    fs::remove_all(kept);
    ::Sleep(20);
    // Same path as the earlier battle's folder, so the new try cannot depend on the name alone.
    kept = folder(L"recording_new.wotbreplay", nullptr, 0);
    EXPECT_EQ(find_active_recording_folder(replays_.path()), kept);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(deletions(), 2);
}

TEST_F(RecordingFolders, TimesWithinOneSecondAreToldApart) {
    // both in the second before the last whole one: read to the second they would tie, and the
    // first listed (the older) would be kept
    const std::uint64_t second = (unix_time_ms() / 1000 - 2) * 1000;
    const fs::path older = folder(L"recording_a.tbreplay", nullptr, 0);
    const fs::path newer = folder(L"recording_z.tbreplay", nullptr, 0);
    // If now is 1,700,000,005,432, second is 1,700,000,003,000 and the folders end in 3,100 and
    // 3,800: different times, same whole second.
    ASSERT_TRUE(test::set_write_time_ms(older, second + 100));
    ASSERT_TRUE(test::set_write_time_ms(newer, second + 800));
    EXPECT_EQ(last_write_time_ms(older), second + 100);
    EXPECT_EQ(last_write_time_ms(newer), second + 800);

    EXPECT_EQ(find_active_recording_folder(replays_.path()), newer);
    EXPECT_FALSE(fs::exists(older));
}

TEST_F(RecordingFolders, LiveFileDecidesInEveryKindOfPath) {
    const fs::path wotb = folder(L"recording_me.wotbreplay", L"data.wotreplay", 0);
    EXPECT_TRUE(has_live_recording(wotb));
    EXPECT_TRUE(has_live_recording(replays_.path()));
    EXPECT_TRUE(has_live_recording(wotb / L"data.wotreplay")); // a regular file says yes
    EXPECT_FALSE(has_live_recording(replays_.path() / L"missing"));
    // The two forms differ on the empty path: this one says yes to it, yet still no to a path that
    // is set but missing.
    EXPECT_TRUE(has_live_recording_or_unset(L""));
    EXPECT_FALSE(has_live_recording_or_unset(replays_.path() / L"missing"));

    // Either data file name is enough, whatever the folder's suffix.
    fs::remove(wotb / L"data.wotreplay");
    write_bytes(wotb / L"data.replay", "x");
    EXPECT_TRUE(has_live_recording(wotb));
}

TEST_F(RecordingFolders, NothingToFindInAMissingOrEmptyFolder) {
    EXPECT_FALSE(find_active_recording_folder(L""));
    EXPECT_FALSE(find_active_recording_folder(replays_.path() / L"missing"));
    EXPECT_FALSE(find_active_recording_folder(replays_.path()));
}

TEST(RecordingFolderName, IsTakenFromAPathWithATrailingSeparator) {
    // For a path that ends in a separator, std::filesystem's filename() is empty, so the name
    // cannot be taken from it directly.
    EXPECT_EQ(folder_name_utf8(L"C:\\replays\\recording_a.tbreplay\\"), "recording_a.tbreplay");
    EXPECT_EQ(folder_name_utf8(L"C:\\replays\\recording_a.tbreplay"), "recording_a.tbreplay");
}

} // namespace
} // namespace kestrova
