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

int run_hotkey_loop(const HotkeyHandlers& handlers) {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_HOTKEY) {
            dispatch_hotkey(message.wParam, handlers);
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

} // namespace kestrova
