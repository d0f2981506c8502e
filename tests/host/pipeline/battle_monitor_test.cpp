#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "../capture/capture_test_support.h"
#include "eventually.h"
#include "pipeline/battle_monitor.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The monitor on a thread of the test: a battle seen before F1 armed it is left alone; once armed,
// a new battle is claimed; and a raised stop ends the monitor even while the claimed capture still
// retries a live file too short to copy.
TEST(BattleMonitor, ClaimsANewBattleOnlyOnceArmedAndEndsWhenStopped) {
    const test::TempFolder replays{"capture"};
    PipelineContext context;
    context.monitored_folder = replays.path().wstring();
    context.work_folder = (replays.path() / L"work").wstring();
    pipeline::RunState state;
    overlay::StopSignal stop;
    std::thread monitor([&] { run_battle_monitor(context, state, stop); });

    const fs::path first = replays.path() / L"recording_first.wotbreplay";
    test::write_bytes(first / L"data.wotreplay", "PK");
    std::this_thread::sleep_for(1500ms); // several polls with the battle on
    EXPECT_EQ(state.monitor_capture_busy.load(), 0);

    state.auto_capture_armed.store(true);
    fs::remove_all(first);
    std::this_thread::sleep_for(2500ms); // long enough for the latch to let go
    const fs::path second = replays.path() / L"recording_second.wotbreplay";
    test::write_bytes(second / L"data.wotreplay", "PK");
    EXPECT_TRUE(test::eventually([&] { return state.monitor_capture_busy.load() == 1; }));

    stop.request();
    monitor.join();
    EXPECT_EQ(state.monitor_capture_busy.load(), 0);
    EXPECT_FALSE(state.last_players_file().has_value());
    EXPECT_TRUE(win32::folder_entries(context.work_folder, win32::EntryKind::regular_file).empty());
}

} // namespace
} // namespace kestrova
