/*
 * Turns key presses into calls on the HotkeyHandlers, all on one thread. run_hotkey_loop sleeps
 * until console input or a thread message arrives, and both routes end in dispatch_hotkey. The
 * loop has to run on the thread that registered the hotkeys, since WM_HOTKEY is posted to that
 * thread's queue. Handlers run inline, so a slow one delays every later key.
 */
#include "startup/hotkey_loop.h"

#include "startup/hotkeys.h"

namespace kestrova {

void dispatch_hotkey(WPARAM id, const HotkeyHandlers& handlers) {
    const auto hotkey = static_cast<HotkeyId>(id);
    if (hotkey == HotkeyId::capture) {
        if (handlers.capture) {
            handlers.capture();
        }
        return;
    }
    if (hotkey == HotkeyId::toggle_overlay) {
        if (handlers.toggle_overlay) {
            handlers.toggle_overlay();
        }
        return;
    }
    if (const auto forward = overlay_message_for(hotkey); forward && handlers.to_overlay) {
        handlers.to_overlay(*forward);
    }
}

namespace {

// F1 and F2 typed into the program's own console. On Windows the registered hotkeys take them before
// the console does; under Wine in a terminal the keys reach only the console, so this is how the
// player's own F1 works there.
void handle_console_keys(HANDLE input, const HotkeyHandlers& handlers) {
    DWORD pending = 0;
    // ReadConsoleInputW blocks on an empty buffer, so the count is checked before each read.
    while (::GetNumberOfConsoleInputEvents(input, &pending) && pending > 0) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) {
            return;
        }
        // Unwanted records are still consumed: left in the buffer, they would keep the handle
        // signalled and the wait would return at once.
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        if (record.Event.KeyEvent.wVirtualKeyCode == VK_F1) {
            dispatch_hotkey(static_cast<WPARAM>(HotkeyId::capture), handlers);
        } else if (record.Event.KeyEvent.wVirtualKeyCode == VK_F2) {
            dispatch_hotkey(static_cast<WPARAM>(HotkeyId::toggle_overlay), handlers);
        }
    }
}

} // namespace

int run_hotkey_loop(const HotkeyHandlers& handlers) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when input is redirected to a file or pipe; the loop then waits for
    // messages alone.
    const bool console = input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjects(console ? 1 : 0, &input, FALSE, INFINITE, QS_ALLINPUT);
        // With the console handle in the wait, messages report WAIT_OBJECT_0 + 1; without it they
        // report WAIT_OBJECT_0, hence the test of `console`.
        if (console && woken == WAIT_OBJECT_0) {
            handle_console_keys(input, handlers);
            continue;
        }
        if (woken == WAIT_FAILED) {
            return 0;
        }
        MSG message{};
        // The queue is emptied, because the next wait does not wake for messages already seen and
        // left there.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return 0;
            }
            if (message.message == WM_HOTKEY) {
                dispatch_hotkey(message.wParam, handlers);
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

} // namespace kestrova
