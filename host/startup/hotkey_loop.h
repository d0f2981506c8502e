#pragma once

#include <windows.h>

#include <functional>

#include "overlay/overlay_messages.h"

namespace kestrova {

// What the hotkeys do; each handler owns its copy of the Run's context.
struct HotkeyHandlers {
    std::function<void()> capture;        // F1
    std::function<void()> toggle_overlay; // F2
    // the opacity and size keys: a thread message for the overlay, dropped while there is none
    std::function<void(const overlay::OverlayMessage& message)> to_overlay;
};

// One WM_HOTKEY: ids 1 and 2 run their handler here, synchronously; the opacity and size ids are
// handed to `to_overlay`.
void dispatch_hotkey(WPARAM id, const HotkeyHandlers& handlers);

// The main thread's message loop for the rest of the process, which also takes F1 and F2 typed into
// the program's console. Returns 0 at WM_QUIT.
int run_hotkey_loop(const HotkeyHandlers& handlers);

} // namespace kestrova
