#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <thread>

#include <kestrova/replay/reader.h>

#include "capture/live_copy.h"
#include "capture_test_support.h"
#include "fake_game_process.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::capture_fixture;
using test::contains;
using test::FakeGame;
using test::read_bytes;

// A live file held open the way the game holds it, with fixed content.
class GameHeldFile {
public:
    GameHeldFile(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        // The share flags let others read, write, rename and delete the file while this handle is
        // open. Without FILE_SHARE_DELETE, the MoveFileExW and DeleteFileW calls in the last test
        // would fail with a sharing violation.
        file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // WriteFile needs this counter because no OVERLAPPED structure is passed.
        DWORD written = 0;
        ::WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    [[nodiscard]] bool valid() const { return file_.valid(); }

private:
    win32::UniqueFile file_;
};

std::vector<std::wstring> temporaries_in(const fs::path& folder) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : test::file_names(folder)) {
        if (name.ends_with(L".tmp")) {
            found.push_back(name);
        }
    }
    return found;
}

class LiveCopy : public test::CaptureTest {
protected:
    // The copy is a prefix of the recording that the stream reader's walk accepts.
    void expect_valid_prefix(const fs::path& copy, const std::string& recording) {
        const std::string bytes = read_bytes(copy);
        // An empty copy would count as a prefix of anything, hence the minimum size. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GE(bytes.size(), 8u);
        // Only the first bytes.size() bytes of the recording take part. A copy longer than the
        // recording fails too, because the compared part is then shorter than the copy.
        EXPECT_EQ(recording.compare(0, bytes.size(), bytes), 0)
            << "not a prefix: " << bytes.size() << " bytes";
        // Matching bytes do not show that a reader can cope with the place where the copy was cut
        // off, so the walk is checked as well.
        const auto walk = replay::walk_packets(copy);
        EXPECT_TRUE(walk.has_value()) << (walk ? "" : walk.error());
    }

    test::TempFolder replays_{"capture"};
    test::TempFolder work_{"capture"};
};

TEST_F(LiveCopy, EveryCopyTakenWhileTheGameWritesIsAValidPrefix) {
    const fs::path recording = capture_fixture(L"growing.wotreplay");
    const std::string source = read_bytes(recording);
    FakeGame game({L"--replays-folder", replays_.path().wstring(), L"--nick", L"Tester", L"--recording",
                   recording.wstring(), L"--write-seconds", L"2", L"--hold-seconds", L"0.5"});
    // Blocks until the child reports its live file; copying earlier could find no folder. If the
    // child never started, its output ends at once and the assertion fails.
    ASSERT_TRUE(game.wait_live());
    const fs::path folder = replays_.path() / L"recording_Tester.wotbreplay";

    int copies = 0;
    std::size_t largest = 0;
    // The cap of 40 bounds the loop. A failed copy ends it without failing the test, so the
    // minimum of 5 copies below is what catches copying that does not work.
    while (game.running() && copies < 40) {
        const auto copy = copy_live_recording(folder, work_.path());
        if (!copy) {
            break; // the battle ended while we opened the file
        }
        ++copies;
        expect_valid_prefix(*copy, source);
        // The template argument is spelled out because file_size returns uintmax_t, which need not
        // be the same type as size_t.
        largest = std::max<std::size_t>(largest, fs::file_size(*copy));
        fs::remove(*copy);
    }
    EXPECT_GE(copies, 5);
    EXPECT_GT(largest, 0u);
    EXPECT_TRUE(temporaries_in(work_.path()).empty());
    // Waiting for the exit must come before the folder check: after 40 copies the child may still
    // be running and its folder still in place.
    EXPECT_EQ(game.wait_exit(), 0u);
    EXPECT_FALSE(fs::exists(folder)); // the game removes its folder at the end of the battle
}

TEST_F(LiveCopy, MovesToTheReplayFileWhenTheWotreplayFileStaysEmpty) {
    const fs::path recording = capture_fixture(L"growing.wotreplay");
    const fs::path folder = replays_.path() / L"recording_Tester.tbreplay";
    // This file stays at zero bytes while the child writes data.replay beside it, so a copy with
    // content can only come from the second name. The log lines below confirm the switch.
    const GameHeldFile empty(folder / L"data.wotreplay", "");
    ASSERT_TRUE(empty.valid());
    FakeGame game({L"--replays-folder", replays_.path().wstring(), L"--nick", L"Tester", L"--recording",
                   recording.wstring(), L"--client", L"tanksblitz", L"--write-seconds", L"1",
                   L"--hold-seconds", L"1"});
    ASSERT_TRUE(game.wait_live());

    const auto copy = copy_live_recording(folder, work_.path());
    ASSERT_TRUE(copy);
    expect_valid_prefix(*copy, read_bytes(recording));
    const auto log = new_log_lines();
    EXPECT_TRUE(contains(log, "Trying to open file: " + to_utf8((folder / L"data.wotreplay").wstring())));
    EXPECT_TRUE(contains(log, "Switched to file: " + to_utf8((folder / L"data.replay").wstring())));
    EXPECT_TRUE(contains(log, "Magic number: 0x12345678"));
    EXPECT_TRUE(contains(log, "File saved: " + to_utf8(copy->filename().wstring())));
}

TEST_F(LiveCopy, ATanksBlitzFolderOpensItsReplayFileFirst) {
    const fs::path folder = replays_.path() / L"recording_Tester.tbreplay";
    const GameHeldFile live(folder / L"data.replay", read_bytes(capture_fixture(L"growing.wotreplay")));
    const auto copy = copy_live_recording(folder, work_.path());
    ASSERT_TRUE(copy);
    const auto log = new_log_lines();
    EXPECT_TRUE(contains(log, "Trying to open file: " + to_utf8((folder / L"data.replay").wstring())));
    // The missing-file test shows that a failed open logs such a line, so its absence means that
    // data.replay was opened without a failed attempt before it.
    for (const std::string& line : log) {
        EXPECT_FALSE(line.starts_with("Retry open:")) << line;
    }
}

TEST_F(LiveCopy, AZipArchiveAsLiveFileFailsTheMagicCheckAndLeavesNoTemporary) {
    const fs::path folder = replays_.path() / L"recording_Tester.wotbreplay";
    const GameHeldFile live(folder / L"data.wotreplay", read_bytes(capture_fixture(L"stored.wotbreplay")));
    EXPECT_FALSE(copy_live_recording(folder, work_.path()));
    const auto log = new_log_lines();
    // A zip file starts with the bytes 50 4B 03 04, which read as a little-endian number give
    // 0x04034b50.
    EXPECT_TRUE(contains(log, "Magic number: 0x04034b50"));
    EXPECT_TRUE(contains(log, "Invalid magic (expected 0x12345678)"));
    EXPECT_TRUE(test::file_names(work_.path()).empty());
}

TEST_F(LiveCopy, AMissingLiveFileReportsTheOpenFailure) {
    const fs::path folder = replays_.path() / L"recording_Tester.wotbreplay";
    fs::create_directories(folder);
    EXPECT_FALSE(copy_live_recording(folder, work_.path()));
    const auto log = new_log_lines();
    EXPECT_TRUE(contains(log, "Retry open: " + to_utf8((folder / L"data.wotreplay").wstring())));
    EXPECT_TRUE(contains(log, "❌ Failed to open recording file (data.wotreplay|data.replay), error: 2"));
}

// Slow by nature: the copy waits the full 15 s for a header that never comes.
TEST_F(LiveCopy, AThreeByteLiveFileWaitsFifteenSecondsThenReportsTooLittleData) {
    const fs::path folder = replays_.path() / L"recording_Tester.wotbreplay";
    // These are the first three bytes of 0x12345678 in little-endian order, so the content is
    // right as far as it goes and only its length is at fault.
    const GameHeldFile live(folder / L"data.wotreplay", "\x78\x56\x34");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(copy_live_recording(folder, work_.path()));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(15'000));
    const auto log = new_log_lines();
    EXPECT_TRUE(contains(log, "Bytes read: 3"));
    EXPECT_TRUE(contains(log, "Not enough data to check magic"));
    EXPECT_TRUE(test::file_names(work_.path()).empty());
}

// Whether this system reports a deletion that waits for the last handle (Wine 8 does not).
bool reports_pending_deletion(const fs::path& folder) {
    const fs::path probe = folder / L"pending.probe";
    const win32::UniqueFile held(::CreateFileW(probe.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILE_STANDARD_INFO info{};
    // The operands run left to right: the file is deleted while held is still open, and the flag
    // is then read through that handle. A failure at any step gives false. After a successful
    // deletion the probe is gone once held closes on return, so it does not disturb the later
    // check that work_ is empty.
    return held && ::DeleteFileW(probe.c_str()) &&
           ::GetFileInformationByHandleEx(held.get(), FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

// The battle ends while the copy waits for a header: the game removes the live file, and the copy
// must let go of it at once, or the game cannot remove its recording folder.
TEST_F(LiveCopy, ALiveFileThatIsDeletedOrGoneEndsTheWaitForData) {
    enum class End { moved_away, deleted };
    for (const End end : {End::moved_away, End::deleted}) {
        SCOPED_TRACE(end == End::moved_away ? "moved away" : "deleted");
        if (end == End::deleted && !reports_pending_deletion(work_.path())) {
            std::cout << "a pending deletion is not reported here (Wine): only the moved-away case runs\n";
            continue;
        }
        const fs::path folder = replays_.path() / L"recording_Tester.wotbreplay";
        const fs::path live_path = folder / L"data.wotreplay";
        // Wrapped in optional so that the handle can be closed in the middle of a round. It stays
        // open while the copy runs, so a deletion is still pending when the copy has to notice it.
        std::optional<GameHeldFile> live(std::in_place, live_path, "\x78\x56\x34");
        // Starts with a value so that the check for an empty result passes only if the thread
        // really stored one.
        std::optional<fs::path> copy = fs::path(L"not run");
        std::thread copying([&] { copy = copy_live_recording(folder, work_.path()); });
        ::Sleep(500); // the copy is waiting for the first 8 bytes by now
        if (end == End::moved_away) {
            // A rename leaves open handles working and sets no pending deletion; only the old path
            // is gone, so this case needs to be noticed in another way than the deleted one.
            ASSERT_TRUE(::MoveFileExW(live_path.c_str(), (replays_.path() / L"finished.bin").c_str(), 0));
        } else {
            ASSERT_TRUE(::DeleteFileW(live_path.c_str()));
        }
        // The thread writes copy through a reference, so it may be read only after the join.
        copying.join();
        // Closed before the folder is removed, so that a handle still held by the copy would be
        // the only one left in the way.
        live.reset();
        EXPECT_FALSE(copy);
        const auto log = new_log_lines();
        EXPECT_TRUE(contains(log, "The live recording was deleted: the battle is over"));
        EXPECT_TRUE(contains(log, "Bytes read: 3"));
        EXPECT_TRUE(test::file_names(work_.path()).empty());
        // nothing of ours holds the file any more: the game's clean-up goes through
        std::error_code error;
        // The next round starts without the folder; the GameHeldFile constructor creates it again.
        fs::remove_all(folder, error);
        EXPECT_FALSE(fs::exists(folder));
    }
}

} // namespace
} // namespace kestrova
