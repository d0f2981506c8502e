// Hotkeys, privileges and overlay posts against the real system (Wine's server), not a stand-in.

#include <gtest/gtest.h>
#include <string>

#include "startup/hotkey_loop.h"
#include "startup/hotkeys.h"
#include "win32/handles.h"
#include "win32/privileges.h"

namespace kestrova {
namespace {

// The helper program is expected beside the test program. The result has no separator at its end.
std::wstring own_folder() {
    wchar_t path[MAX_PATH]{};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// Runs hotkey_holder.exe, which registers F1, and ends it when the test is over.
class F1Holder {
public:
    // The event must exist before the process starts, because the holder opens it by name and ends
    // when it is not there. The process id in the name keeps two test runs apart. A failure here
    // leaves process_ empty, which wait_until_holding reports as false.
    F1Holder() {
        const std::wstring event_name =
            L"Local\\kestrova-f1-holder-" + std::to_wstring(::GetCurrentProcessId());
        ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
        // CreateProcessW may write into the command line, so it needs a buffer of our own; the
        // quotes allow for blanks in the folder.
        std::wstring command = L"\"" + own_folder() + L"\\hotkey_holder.exe\" " + event_name;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (ready_ && ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &info)) {
            process_.reset(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    // The holder waits for messages until it is ended from outside. Waiting for its end lets F1 be
    // given back before the next test tries it.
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
        // The event stands first so that index 0 means the key is held. An early exit gives index
        // 1, and twenty seconds without either a timeout; both count as failure.
        const HANDLE handles[] = {ready_.get(), process_.get()};
        return ::WaitForMultipleObjects(2, handles, FALSE, 20'000) == WAIT_OBJECT_0;
    }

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

TEST(SystemPrivileges, EnablingBackupAndRestoreIsNotAFailure) {
    EXPECT_TRUE(win32::enable_privileges());
    // Windows sets this code when the account lacks some of the privileges, although the call
    // itself succeeded.
    EXPECT_TRUE(win32::privilege_adjustment_succeeded(ERROR_NOT_ALL_ASSIGNED));
    EXPECT_FALSE(win32::privilege_adjustment_succeeded(ERROR_ACCESS_DENIED));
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
