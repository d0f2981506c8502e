#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "l10n/localization.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_launch.h"
#include "overlay/overlay_messages.h"
#include "overlay/overlay_thread.h"
#include "overlay/toggle_overlay.h"
#include "pipeline/pipeline_state.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "test_data_folder.h"

namespace kestrova::overlay {
namespace {

using namespace std::chrono_literals;

struct OverlayWindows {
    std::vector<HWND> windows;
    int visible = 0;
};

// The overlay windows of this process.
OverlayWindows overlay_windows() {
    OverlayWindows found;
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == ::GetCurrentProcessId() && ::GetClassNameW(window, name, 64) > 0 &&
                std::wstring_view(name) == overlay_window_class) {
                auto& result = *reinterpret_cast<OverlayWindows*>(param);
                result.windows.push_back(window);
                result.visible += ::IsWindowVisible(window) != FALSE ? 1 : 0;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

template <typename Condition>
bool eventually(Condition condition) {
    for (auto waited = 0ms; waited < 5s; waited += 20ms) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::size_t occurrences(std::string_view text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class OverlayThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_text_table(Language::english); }

    const test::TempFolder folder{"overlay"};
    std::wstring players = folder.file(L"players_1.json");
    std::wstring settings = folder.file(L"config.json");

    void SetUp() override {
        ASSERT_TRUE(write_whole_file(players, R"([{"nickname": "a", "team_number": 1, "is_author": true},
                                               {"nickname": "b", "team_number": 2}])"));
    }
};

// One sequence, because the overlay thread is one per process: F2 with nothing to show, F2
// starting an overlay on the last players file, F2 hiding and showing it, then concurrent starts.
TEST_F(OverlayThread, ToggleStartsHidesAndShowsAndConcurrentStartsLeaveOneOverlay) {
    const std::wstring log = (test::process_data_folder() / L"log.txt").wstring();
    toggle_overlay((folder.path() / L"no-players-here").wstring(), L""); // a work folder with no players file
    EXPECT_FALSE(overlay_thread_running());
    EXPECT_EQ(occurrences(read_whole_file(log).value_or(""), "Overlay: no available players.json"), 1U);

    pipeline::set_last_players_file(players);
    toggle_overlay(folder.path().wstring(), L"");
    ASSERT_TRUE(overlay_thread_running());
    ASSERT_TRUE(eventually([] { return overlay_windows().visible == 2; }));

    toggle_overlay(folder.path().wstring(), L"");
    EXPECT_TRUE(eventually([] { return overlay_windows().visible == 0; }));
    toggle_overlay(folder.path().wstring(), L"");
    EXPECT_TRUE(eventually([] { return overlay_windows().visible == 2; }));

    const OverlayLaunch launch{.players_file = players, .settings_file = settings};
    std::vector<std::thread> starters;
    for (int t = 0; t < 3; ++t) {
        starters.emplace_back([&] {
            for (int i = 0; i < 4; ++i) {
                start_overlay(launch);
            }
        });
    }
    for (std::thread& starter : starters) {
        starter.join();
    }
    EXPECT_EQ(overlay_restarting().load(), 0);
    ASSERT_TRUE(overlay_thread_running());
    ASSERT_TRUE(eventually([] { return overlay_windows().windows.size() == 2; }));
    std::this_thread::sleep_for(300ms);
    const OverlayWindows windows = overlay_windows();
    ASSERT_EQ(windows.windows.size(), 2U);
    // both belong to the published thread
    for (const HWND window : windows.windows) {
        EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), current_overlay_thread().id);
    }
    EXPECT_TRUE(post_to_overlay(msg_visibility, 0));
    EXPECT_TRUE(eventually([] { return overlay_windows().visible == 0; }));
}

TEST_F(OverlayThread, WindowRegionRoundsTheCorners) {
    const OverlayLaunch launch{.players_file = players, .settings_file = settings};
    OverlayApp app(launch);
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    app.apply_window_region(window, 1.0F);
    const HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(::GetWindowRgn(window, region), COMPLEXREGION);
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_FALSE(::PtInRegion(region, 199, 99));
    EXPECT_TRUE(::PtInRegion(region, 100, 50));
    EXPECT_TRUE(::PtInRegion(region, 12, 0));
    ::DeleteObject(region);
    ::DestroyWindow(window);
}

} // namespace
} // namespace kestrova::overlay
