#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "eventually.h"
#include "l10n/localization.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_launch.h"
#include "overlay/overlay_messages.h"
#include "overlay/overlay_thread.h"
#include "pipeline/run_state.h"
#include "pipeline/toggle_overlay.h"
#include "settings/settings.h"
#include "temp_folder.h"
#include "test_data_folder.h"
#include "win32/handles.h"

namespace kestrova::overlay {
namespace {

using namespace std::chrono_literals;

// Hidden windows are listed too, so a hidden overlay has two entries in windows and a visible
// count of 0.
struct OverlayWindows {
    std::vector<HWND> windows;
    int visible = 0;
};

// The overlay windows of this process.
OverlayWindows overlay_windows() {
    // The callback captures nothing, as it must convert to a plain function pointer, so the result
    // travels through the LPARAM. EnumWindows returns only after the last callback, which keeps
    // the address of this local valid throughout.
    OverlayWindows found;
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            // Without the process check, an overlay that another process has open on the same
            // desktop would be counted as well.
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

std::size_t occurrences(std::string_view text, std::string_view line) {
    std::size_t count = 0;
    // The search resumes one character after each match, not after its end, so overlapping matches
    // count: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class OverlayThreads : public ::testing::Test {
protected:
    // Builds the English text table once, before the first test of the suite starts an overlay.
    static void SetUpTestSuite() { build_text_table(Language::english); }

    // Declared before the two paths because members are initialized in declaration order and both
    // paths are made from it.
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
TEST_F(OverlayThreads, ToggleStartsHidesAndShowsAndConcurrentStartsLeaveOneOverlay) {
    // The log lies in the process's data folder, not in this test's own folder, so the count of 1
    // below also relies on nothing earlier having logged the same line there.
    const std::wstring log = (test::process_data_folder() / L"log.txt").wstring();
    pipeline::RunState state;
    // a work folder with no players file
    pipeline::toggle_overlay(state, (folder.path() / L"no-players-here").wstring(), L"");
    EXPECT_FALSE(state.overlay.running());
    // With no thread to receive it, the message is refused and post reports false.
    EXPECT_FALSE(state.overlay.post(set_visibility(false)));
    EXPECT_EQ(occurrences(read_whole_file(log).value_or(""), "Overlay: no available players.json"), 1U);

    state.set_last_players_file(players);
    pipeline::toggle_overlay(state, folder.path().wstring(), L"");
    ASSERT_TRUE(state.overlay.running());
    ASSERT_TRUE(test::eventually([] { return overlay_windows().visible == 2; }));

    // The same call that started the overlay now hides it, because one is running; the next call
    // shows it again.
    pipeline::toggle_overlay(state, folder.path().wstring(), L"");
    EXPECT_TRUE(test::eventually([] { return overlay_windows().visible == 0; }));
    pipeline::toggle_overlay(state, folder.path().wstring(), L"");
    EXPECT_TRUE(test::eventually([] { return overlay_windows().visible == 2; }));

    const OverlayLaunch launch{.players_file = players, .settings_file = settings};
    std::vector<std::thread> starters;
    // Three threads with four starts each make twelve overlapping requests on one object, which
    // must still end with a single overlay.
    for (int t = 0; t < 3; ++t) {
        starters.emplace_back([&] {
            for (int i = 0; i < 4; ++i) {
                state.overlay.start(launch);
            }
        });
    }
    for (std::thread& starter : starters) {
        starter.join();
    }
    EXPECT_FALSE(state.overlay.restarting());
    ASSERT_TRUE(state.overlay.running());
    ASSERT_TRUE(test::eventually([] { return overlay_windows().windows.size() == 2; }));
    // The poll above succeeds the moment two windows exist. The pause gives a surplus overlay from
    // the race time to open its own windows, which the second count would then reveal.
    std::this_thread::sleep_for(300ms);
    const OverlayWindows windows = overlay_windows();
    ASSERT_EQ(windows.windows.size(), 2U);
    // both belong to the owned thread
    for (const HWND window : windows.windows) {
        // The return value is the id of the thread that created the window; the process id is not
        // asked for, hence the null.
        EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), state.overlay.id());
    }
    EXPECT_TRUE(state.overlay.post(set_visibility(false)));
    EXPECT_TRUE(test::eventually([] { return overlay_windows().visible == 0; }));

    state.overlay.stop();
    EXPECT_FALSE(state.overlay.running());
    EXPECT_FALSE(state.overlay.post(set_visibility(false)));
    EXPECT_TRUE(test::eventually([] { return overlay_windows().windows.empty(); }));
}

// What a failed F1 export does: a status-only overlay replaces the running one. Each replacement
// closes the old thread's handle exactly once; a second close of the same value would close
// whatever a bystander thread was handed meanwhile, and its write would fail.
TEST_F(OverlayThreads, StatusOverlayReplacingARunningOneClosesNothingElse) {
    overlay::OverlayThread overlay;
    overlay.start({.players_file = players, .settings_file = settings});
    ASSERT_TRUE(overlay.running());

    std::atomic<bool> done{false};
    std::atomic<int> failed_writes{0};
    std::atomic<int> writes{0};
    std::thread bystander([&] {
        const std::wstring path = folder.file(L"bystander.bin");
        const std::string bytes(4096, 'x');
        while (!done.load()) {
            // The file is opened and closed again in every round, so the bystander keeps taking
            // newly issued handle values. That gives a stray second close of an old value
            // something to hit.
            const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            if (!file ||
                ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ==
                    FALSE ||
                written != bytes.size()) {
                ++failed_writes;
            }
            ++writes;
        }
    });
    const OverlayLaunch status{.settings_file = settings, .status_message = L"Failed to fetch players"};
    // Starts with the first overlay's id and gains one per replacement, so the last entry belongs
    // to the thread that must own the remaining windows.
    std::vector<DWORD> ids{overlay.id()};
    for (int i = 0; i < 8; ++i) {
        overlay.start(status);
        ASSERT_TRUE(overlay.running());
        ids.push_back(overlay.id());
    }
    done.store(true);
    bystander.join();

    // Zero failures would prove nothing if the bystander had never completed a round.
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(failed_writes.load(), 0);
    // every replaced thread has ended: one overlay thread, the last one, owns the only two windows
    ASSERT_TRUE(test::eventually([] { return overlay_windows().windows.size() == 2; }));
    std::this_thread::sleep_for(300ms);
    const OverlayWindows windows = overlay_windows();
    ASSERT_EQ(windows.windows.size(), 2U);
    for (const HWND window : windows.windows) {
        EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), ids.back());
    }
}

// A capture while an overlay runs: the running thread shows the new launch on the windows it has,
// shown again even if F2 had hidden them, and paints the new launch's rows.
TEST_F(OverlayThreads, ARunningOverlayShowsANewLaunchOnItsOwnWindows) {
    overlay::OverlayThread overlay;
    overlay.start({.settings_file = settings, .status_message = L"Failed to fetch players"});
    // The window handles are collected only once both windows are up; an earlier list could be
    // incomplete and the later comparison would fail.
    ASSERT_TRUE(test::eventually([] { return overlay_windows().visible == 2; }));
    std::vector<HWND> before = overlay_windows().windows;
    std::ranges::sort(before);
    const DWORD id = overlay.id();
    EXPECT_FALSE(overlay.wait_for_rows(300ms)); // a status has no rows
    ASSERT_TRUE(overlay.post(set_visibility(false)));
    // Waiting for both windows to be hidden first means that the later wait for two visible ones
    // can only be met by the new launch showing them.
    ASSERT_TRUE(test::eventually([] { return overlay_windows().visible == 0; }));

    overlay.start({.players_file = players, .settings_file = settings});
    EXPECT_TRUE(overlay.wait_for_rows(5s));
    EXPECT_TRUE(test::eventually([] { return overlay_windows().visible == 2; }));
    std::vector<HWND> after = overlay_windows().windows;
    std::ranges::sort(after); // placing them again may change their order
    EXPECT_EQ(after, before);
    // An unchanged id shows that the running thread took the new launch and was not replaced.
    EXPECT_EQ(overlay.id(), id);

    overlay.stop();
    EXPECT_TRUE(test::eventually([] { return overlay_windows().windows.empty(); }));
}

int allies_height() {
    RECT rect{};
    const HWND window = ::FindWindowW(overlay_window_class, allies_window_title);
    return window != nullptr && ::GetWindowRect(window, &rect) != FALSE ? rect.bottom - rect.top : 0;
}

// The height once two looks 200 ms apart agree: the windows take their size after a paint.
int settled_allies_height() {
    int last = -1;
    for (int look = 0; look < 25; ++look) {
        const int now = allies_height();
        if (now == last) {
            return now;
        }
        last = now;
        std::this_thread::sleep_for(200ms);
    }
    return last;
}

// The session's result comes while an overlay shows the next battle: its row is added there, in as
// many lines as the window's width needs.
TEST_F(OverlayThreads, ASessionLineReachesTheOverlayShownAndKeepsToItsWidth) {
    overlay::OverlayThread overlay;
    overlay.start({.players_file = players, .settings_file = settings});
    ASSERT_TRUE(overlay.wait_for_rows(5s));
    const int without = settled_allies_height();

    ASSERT_TRUE(overlay.post_session_line(L"Session: 1 battle"));
    ASSERT_TRUE(test::eventually([&] { return allies_height() > without; }));
    const int row = settled_allies_height() - without;

    // far wider than the allies' table with every default column
    ASSERT_TRUE(overlay.post_session_line(L"Session: 1234 battles, 678 wins (54.9 %), 1333 avg damage, and a "
                                          L"few more words, to be sure, and then some, and more of them, so "
                                          L"that no table of this overlay is as wide as this line"));
    EXPECT_TRUE(test::eventually([&] { return allies_height() - without >= 2 * row; }))
        << "one row of " << row << " px, now " << allies_height() - without << " px";

    overlay.stop();
    EXPECT_FALSE(overlay.post_session_line(L"Session: 2 battles")); // nobody to show it
}

TEST_F(OverlayThreads, WindowRegionRoundsTheCorners) {
    const OverlayLaunch launch{.players_file = players, .settings_file = settings};
    OverlayApp app(launch);
    // A plain 200 by 100 popup stands in for an overlay window. It is never made visible, and its
    // screen position does not matter because region coordinates start at the window's own corner.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    app.apply_window_region(window, 1.0F);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The copy belongs to the test, which deletes it.
    const HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(::GetWindowRgn(window, region), COMPLEXREGION);
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_FALSE(::PtInRegion(region, 199, 99));
    EXPECT_TRUE(::PtInRegion(region, 100, 50));
    // At scale 1.0 the rounding must be over by x = 12 on the top edge, while the corner pixel at
    // x = 0 is cut away.
    EXPECT_TRUE(::PtInRegion(region, 12, 0));
    ::DeleteObject(region);
    ::DestroyWindow(window);
}

} // namespace
} // namespace kestrova::overlay
