// Hotkeys and overlay posts against the real system (Wine's server), not a stand-in.

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "startup/hotkey_gate.h"
#include "startup/hotkey_loop.h"
#include "startup/hotkeys.h"
#include "startup/single_instance.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

// The helper program is expected beside the test program. The result has no separator at its end.
std::wstring own_folder() {
    wchar_t path[MAX_PATH]{};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// Runs hotkey_holder.exe, which registers F1 (or, with "--window", shows a window in front as a
// game does), and ends it when the test is over.
class F1Holder {
public:
    explicit F1Holder(const wchar_t* mode = L"") {
        const std::wstring event_name =
            L"Local\\kestrova-f1-holder-" + std::to_wstring(::GetCurrentProcessId());
        ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
        std::wstring command = L"\"" + own_folder() + L"\\hotkey_holder.exe\" " + event_name + L" " + mode;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (ready_ && ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &info)) {
            process_.reset(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    ~F1Holder() {
        if (process_) {
            ::TerminateProcess(process_.get(), 0);
            ::WaitForSingleObject(process_.get(), 5000);
        }
    }
    F1Holder(const F1Holder&) = delete;
    F1Holder& operator=(const F1Holder&) = delete;

    // true once the holder has F1; false when it failed or ended first
    bool wait_until_holding() const {
        if (!process_) {
            return false;
        }
        const HANDLE handles[] = {ready_.get(), process_.get()};
        return ::WaitForMultipleObjects(2, handles, FALSE, 20'000) == WAIT_OBJECT_0;
    }
    [[nodiscard]] DWORD process_id() const { return ::GetProcessId(process_.get()); }

private:
    win32::UniqueEvent ready_;
    win32::UniqueHandle<win32::traits::KernelObject> process_;
};

TEST(SystemHotkeys, CaptureFallsBackToF3WhenAnotherProcessHoldsF1) {
    F1Holder holder;
    ASSERT_TRUE(holder.wait_until_holding());

    UINT f1 = 0, f2 = 0;
    register_main_hotkeys(f1, f2);
    EXPECT_EQ(f1, static_cast<UINT>(VK_F3));
    // F2 itself may be taken on this system, so just some key is required.
    EXPECT_NE(f2, 0u);

    // F3 now belongs to the capture, so the opacity key on F3 cannot register in this process
    EXPECT_FALSE(::RegisterHotKey(nullptr, static_cast<int>(HotkeyId::opacity_down), MOD_NOREPEAT, VK_F3));
    ::UnregisterHotKey(nullptr, static_cast<int>(HotkeyId::capture));
    ::UnregisterHotKey(nullptr, static_cast<int>(HotkeyId::toggle_overlay));
}

// Whether another registration of the key would be refused: then some thread of the desktop holds it.
bool key_is_held(UINT key) {
    constexpr int probe_id = 0x7777;
    if (::RegisterHotKey(nullptr, probe_id, MOD_NOREPEAT, key)) {
        ::UnregisterHotKey(nullptr, probe_id);
        return false;
    }
    return true;
}

// The top-level window a process shows.
HWND window_of(DWORD process_id) {
    struct Search {
        DWORD process_id;
        HWND found;
    } search{process_id, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s.process_id && ::IsWindowVisible(window)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(HotkeyGate, HoldsTheKeysOnlyWhileAGameWindowIsInFront) {
    F1Holder game(L"--window");
    ASSERT_TRUE(game.wait_until_holding());
    const HWND game_window = window_of(game.process_id());
    ASSERT_NE(game_window, nullptr);
    // a window of this test's own process, which is not a game
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"not a game", WS_POPUP, 0, 0, 10, 10, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);

    {
        HotkeyGate gate(HotkeyScope::game_in_front, {L"Hotkey_Holder.exe"});
        const HeldKeys& keys = gate.start();
        // the keys it can hold are known from the start, whatever is in front
        EXPECT_EQ(keys.capture, static_cast<UINT>(VK_F1));
        EXPECT_EQ(keys.toggle_overlay, static_cast<UINT>(VK_F2));
        EXPECT_EQ(keys.overlay.size(), 6u);

        gate.follow(game_window);
        EXPECT_TRUE(gate.holding());
        EXPECT_TRUE(key_is_held(VK_F1) && key_is_held(VK_F2) && key_is_held(VK_F4));

        gate.follow(other);
        EXPECT_FALSE(gate.holding());
        EXPECT_FALSE(key_is_held(VK_F1) || key_is_held(VK_F2) || key_is_held(VK_F3) || key_is_held(VK_F4));

        gate.follow(nullptr); // between two windows: nothing changes
        EXPECT_FALSE(gate.holding());
        gate.follow(game_window);
        EXPECT_TRUE(key_is_held(VK_F1));
    }
    // a gate gives its keys back when it ends
    EXPECT_FALSE(key_is_held(VK_F1));

    HotkeyGate always(HotkeyScope::always, {L"hotkey_holder.exe"});
    always.start();
    always.follow(other);
    EXPECT_TRUE(always.holding());
    EXPECT_TRUE(key_is_held(VK_F2));
    ::DestroyWindow(other);
}

TEST(HotkeyGate, DecidesByTheProcessInFront) {
    const std::vector<std::wstring> games{L"wotblitz.exe"};
    const ForegroundWindow game{false, false, LR"(C:\Games\WoTBlitz.exe)"};
    const ForegroundWindow browser{false, false, LR"(C:\Browser\browser.exe)"};
    const ForegroundWindow unreadable{false, false, L""};
    const ForegroundWindow console{false, true, L""};
    const ForegroundWindow none{true, false, L""};
    EXPECT_EQ(hold_for(HotkeyScope::game_in_front, game, games), true);
    EXPECT_EQ(hold_for(HotkeyScope::game_in_front, console, games), true);
    EXPECT_EQ(hold_for(HotkeyScope::game_in_front, browser, games), false);
    EXPECT_EQ(hold_for(HotkeyScope::game_in_front, unreadable, games), false);
    EXPECT_EQ(hold_for(HotkeyScope::game_in_front, none, games), std::nullopt);
    EXPECT_EQ(hold_for(HotkeyScope::always, browser, games), true);
    EXPECT_EQ(hold_for(HotkeyScope::always, none, games), true);
}

TEST(SingleInstance, ASecondClaimIsRefusedUntilTheFirstEnds) {
    const std::wstring name = L"Local\\kestrova-instance-test-" + std::to_wstring(::GetCurrentProcessId());
    {
        std::optional<SingleInstance> first = SingleInstance::claim(name);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(SingleInstance::claim(name).has_value());
    }
    EXPECT_TRUE(SingleInstance::claim(name).has_value());
    const std::wstring user = SingleInstance::name_for_user(LR"(C:\Users\Player\AppData\Local\Kestrova)");
    EXPECT_TRUE(user.starts_with(L"Local\\Kestrova-S-1-"));
    EXPECT_EQ(user.find(L'\\', 6), std::wstring::npos); // no backslash after the namespace
    // the same folder however it is written; another folder is another claim
    EXPECT_EQ(user, SingleInstance::name_for_user(LR"(c:\users\player\appdata\local\KESTROVA)"));
    EXPECT_NE(user, SingleInstance::name_for_user(LR"(C:\Users\Other\AppData\Local\Kestrova)"));
}

// A thread with a message queue that reports the first message in the WM_APP range it receives.
struct FakeOverlayThread {
    win32::UniqueThread thread;
    DWORD id = 0;
    win32::UniqueEvent queue_ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    MSG received{};

    // Gets the object by pointer, so the object must stay where it is until the thread has ended.
    static DWORD WINAPI main(void* self_pointer) {
        auto& self = *static_cast<FakeOverlayThread*>(self_pointer);
        MSG message;
        ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // creates the queue
        ::SetEvent(self.queue_ready.get());
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message >= WM_APP) {
                // No lock guards received: the test reads it after the thread has ended.
                self.received = message;
                break;
            }
        }
        return 0;
    }
    // Returns once the queue exists, or after five seconds, since a message posted to a thread
    // without a queue is lost.
    FakeOverlayThread() {
        thread.reset(::CreateThread(nullptr, 0, main, this, 0, &id));
        ::WaitForSingleObject(queue_ready.get(), 5000);
    }
};

TEST(HotkeyDispatch, ForwardsTheSizeKeysToTheOverlayThread) {
    const HotkeyHandlers no_handlers;
    // no overlay: dropped, and nothing to call
    dispatch_hotkey(static_cast<WPARAM>(HotkeyId::shrink_keypad), no_handlers);

    FakeOverlayThread overlay_thread;
    ASSERT_TRUE(overlay_thread.thread);
    const HotkeyHandlers handlers{
        .capture = {},
        .toggle_overlay = {},
        .to_overlay =
            [&](const overlay::OverlayMessage& message) {
                overlay::post_to_thread(overlay_thread.id, message);
            },
    };
    dispatch_hotkey(static_cast<WPARAM>(HotkeyId::shrink_keypad), handlers);
    // The thread ends after its first overlay message, so its end also tells that the message
    // arrived.
    ASSERT_EQ(::WaitForSingleObject(overlay_thread.thread.get(), 5000), WAIT_OBJECT_0);

    EXPECT_EQ(overlay_thread.received.message, static_cast<UINT>(WM_APP + 3));
    EXPECT_EQ(overlay_thread.received.wParam, ~WPARAM{0});
}

TEST(HotkeyDispatch, RunsTheCaptureAndToggleHandlersOnTheCallingThread) {
    const DWORD caller = ::GetCurrentThreadId();
    // Stays 0 if the handler does not run, and differs from caller if it runs on another thread.
    DWORD capture_thread = 0;
    int toggles = 0;
    const HotkeyHandlers handlers{
        .capture = [&] { capture_thread = ::GetCurrentThreadId(); },
        .toggle_overlay = [&] { ++toggles; },
        .to_overlay = {},
    };
    dispatch_hotkey(static_cast<WPARAM>(HotkeyId::capture), handlers);
    dispatch_hotkey(static_cast<WPARAM>(HotkeyId::toggle_overlay), handlers);
    dispatch_hotkey(static_cast<WPARAM>(HotkeyId::opacity_up), handlers); // no overlay: dropped
    EXPECT_EQ(capture_thread, caller);
    EXPECT_EQ(toggles, 1);
}

} // namespace
} // namespace kestrova
