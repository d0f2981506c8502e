#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "../capture/capture_test_support.h"
#include "eventually.h"
#include "pipeline/battle_monitor.h"
#include "pipeline/monitor_state.h"
#include "scoped_env.h"
#include "win32/file_system.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A live file with the stream's header but nothing the core can export: the copy succeeds and the
// export fails at once, so each claim leaves one copy in the work folder and the monitor is free again.
constexpr std::string_view exportless_recording{"\x78\x56\x34\x12junk", 8};
// a header with another stream's magic: every copy fails, so a claimed capture keeps retrying
constexpr std::string_view uncopyable_recording{"PK\x03\x04junk", 8};

// The monitor on a thread of the test, with change notifications on or off. With them, the safety
// net is longer than any wait below unless a test sets it, so that what the monitor sees it was
// told; without them it polls every 100 ms. It watches `replays` unless told another path.
class MonitorRun {
public:
    MonitorRun(const fs::path& replays, bool notifications, MonitorTimes times = {100ms, 60s},
               const fs::path& monitored = {})
        : notifications_("KESTROVA_FOLDER_NOTIFICATIONS", std::string(notifications ? "1" : "0")) {
        context.monitored_folder = (monitored.empty() ? replays : monitored).wstring();
        context.work_folder = (replays / L"work").wstring();
        thread_ = std::thread([this, times] { run_battle_monitor(context, state, stop, times); });
    }
    MonitorRun(const MonitorRun&) = delete;
    MonitorRun& operator=(const MonitorRun&) = delete;
    ~MonitorRun() { end(); }

    void end() {
        stop.request();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // one per claimed capture that got as far as its export
    [[nodiscard]] std::size_t copies() const {
        std::size_t count = 0;
        for (const fs::path& file :
             win32::folder_entries(context.work_folder, win32::EntryKind::regular_file)) {
            count += file.extension() == L".wotreplay" ? 1 : 0;
        }
        return count;
    }

    PipelineContext context;
    pipeline::RunState state;
    overlay::StopSignal stop;

private:
    test::ScopedEnv notifications_;
    std::thread thread_;
};

class BattleMonitor : public ::testing::TestWithParam<bool> {};

// A battle seen before F1 armed the monitor is left alone; once armed, a new battle is claimed; and a
// raised stop ends the monitor even while the claimed capture still retries a live file it cannot copy.
TEST_P(BattleMonitor, ClaimsANewBattleOnlyOnceArmedAndEndsWhenStopped) {
    const test::TempFolder replays{"capture"};
    MonitorRun run(replays.path(), GetParam());

    const fs::path first = replays.path() / L"recording_first.wotbreplay";
    test::write_bytes(first / L"data.wotreplay", uncopyable_recording);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(run.state.monitor_capture_busy.load(), 0);

    run.state.auto_capture_armed.store(true);
    fs::remove_all(first);
    std::this_thread::sleep_for(BattleLatch::release_after + 500ms);
    const fs::path second = replays.path() / L"recording_second.wotbreplay";
    test::write_bytes(second / L"data.wotreplay", uncopyable_recording);
    EXPECT_TRUE(test::eventually([&] { return run.state.monitor_capture_busy.load() == 1; }));

    run.end();
    EXPECT_EQ(run.state.monitor_capture_busy.load(), 0);
    EXPECT_FALSE(run.state.last_players_file().has_value());
    EXPECT_TRUE(win32::folder_entries(run.context.work_folder, win32::EntryKind::regular_file).empty());
}

// A live file that appears before its header is a battle only once the header is written.
TEST_P(BattleMonitor, ClaimsABattleOnceItsLiveFileHoldsTheHeader) {
    const test::TempFolder replays{"capture"};
    MonitorRun run(replays.path(), GetParam());
    run.state.auto_capture_armed.store(true);
    const fs::path live = replays.path() / L"recording_nick.wotbreplay" / L"data.wotreplay";
    test::write_bytes(live, exportless_recording.substr(0, 4));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(run.copies(), 0U);
    test::write_bytes(live, exportless_recording);
    EXPECT_TRUE(test::eventually([&] { return run.copies() == 1; }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(run.copies(), 1U); // one battle, one capture
}

// The game still holds the last battle's file (so its folder cannot be removed) when the next
// battle's recording folder comes live: the newer one is a battle of its own, claimed once. Both
// orders of the two names, so that the listing's order cannot hide the older folder.
TEST_P(BattleMonitor, ClaimsABattleInANewerRecordingFolderWhileTheLastOnesFileRemains) {
    for (const auto& [older, newer] : {std::pair{L"recording_a.wotbreplay", L"recording_m.wotbreplay"},
                                       std::pair{L"recording_z.wotbreplay", L"recording_m.wotbreplay"}}) {
        const test::TempFolder replays{"capture"};
        MonitorRun run(replays.path(), GetParam());
        run.state.auto_capture_armed.store(true);
        const fs::path last = replays.path() / older / L"data.wotreplay";
        test::write_bytes(last, exportless_recording);
        ASSERT_TRUE(test::eventually([&] { return run.copies() == 1; })) << older;
        const win32::UniqueFile held(::CreateFileW(last.c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held.valid());
        std::this_thread::sleep_for(300ms);

        test::write_bytes(replays.path() / newer / L"data.wotreplay", exportless_recording);
        EXPECT_TRUE(test::eventually([&] { return run.copies() == 2; })) << older;
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(run.copies(), 2U) << older;
        EXPECT_TRUE(win32::is_regular_file(last)) << older; // still there: the case this is about
        run.end();
    }
}

// A live file the test writes as the game does, through a handle it keeps: what it adds later
// changes the file's size only, which a watch of names does not report.
class GrowingFile {
public:
    GrowingFile(const fs::path& path, std::string_view first)
        : file_(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_TRUE(file_.valid()) << path;
        add(first);
    }
    void add(std::string_view bytes) {
        DWORD written = 0;
        EXPECT_TRUE(
            ::WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
    }

private:
    win32::UniqueFile file_;
};

// With notifications on, what they do not report is still seen by the safety net's look: a header
// written into a watched file, whose folder is watched for names alone. With a safety net longer
// than the wait, the same header goes unseen, which shows that nothing reported it.
TEST(NotifiedBattleMonitor, ItsSafetyNetSeesAChangeThatNoNotificationReports) {
    for (const auto& [safety_net, seen] : {std::pair{300ms, true}, std::pair{60000ms, false}}) {
        const test::TempFolder replays{"capture"};
        const fs::path live = replays.path() / L"data.wotreplay";
        GrowingFile file(live, exportless_recording.substr(0, 4));
        MonitorRun run(replays.path(), true, {100ms, safety_net}, live);
        run.state.auto_capture_armed.store(true);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(run.state.monitor_capture_busy.load(), 0);

        file.add(exportless_recording.substr(4));
        EXPECT_EQ(test::eventually([&] { return run.state.monitor_capture_busy.load() == 1; }, 2s), seen)
            << safety_net.count() << " ms";
    }
}

// The last battle's live file never got its header and the game still holds it when the next
// battle's recording folder comes: the header watch follows the new folder, so the new file's header,
// which only that watch reports, is seen at once, with no safety net to fall back on.
TEST(NotifiedBattleMonitor, WatchesTheNewRecordingFolderForItsHeaderNotTheLastOne) {
    const test::TempFolder replays{"capture"};
    MonitorRun run(replays.path(), true);
    run.state.auto_capture_armed.store(true);
    const fs::path last = replays.path() / L"recording_a.wotbreplay";
    fs::create_directories(last);
    std::this_thread::sleep_for(300ms);
    const GrowingFile held(last / L"data.wotreplay", exportless_recording.substr(0, 4));
    std::this_thread::sleep_for(300ms);

    // the folder first, so that Wine watches it before its file is made
    const fs::path next = replays.path() / L"recording_m.wotbreplay";
    fs::create_directories(next);
    std::this_thread::sleep_for(500ms);
    GrowingFile file(next / L"data.wotreplay", exportless_recording.substr(0, 4));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(run.copies(), 0U);

    file.add(exportless_recording.substr(4));
    EXPECT_TRUE(test::eventually([&] { return run.copies() == 1; }));
    EXPECT_TRUE(win32::is_regular_file(last / L"data.wotreplay")); // still there: the case this is about
}

INSTANTIATE_TEST_SUITE_P(Notifications, BattleMonitor, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

} // namespace
} // namespace kestrova
