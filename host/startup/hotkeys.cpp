/*
 * Registers the global hotkeys and maps overlay ids to key names and messages. The two main ids
 * try a list of keys in turn, while the overlay ids have fixed keys in one table, which also
 * serves the lookups by id. Main hotkeys must be registered first, or the overlay's F3 and F4
 * would block those fallbacks.
 */
#include "startup/hotkeys.h"

#include "overlay/overlay_messages.h"

namespace kestrova {
namespace {

struct OverlayHotkey {
    HotkeyId id;
    UINT modifiers;
    UINT key;
    OverlayHotkeyMessage message;
};

constexpr int down = -1;
constexpr int up = 1;

// Ids must stay unique, as the lookups stop at the first match. The keypad keys have their own
// virtual-key codes, hence separate rows for the same size step. MOD_NOREPEAT makes a key held
// down count as one step.
constexpr std::array<OverlayHotkey, 6> overlay_hotkeys{{
    {HotkeyId::opacity_down, MOD_NOREPEAT, VK_F3, overlay::step_opacity(down)},
    {HotkeyId::opacity_up, MOD_NOREPEAT, VK_F4, overlay::step_opacity(up)},
    {HotkeyId::shrink, MOD_CONTROL | MOD_NOREPEAT, VK_OEM_MINUS, overlay::step_size(down)},
    {HotkeyId::grow, MOD_CONTROL | MOD_NOREPEAT, VK_OEM_PLUS, overlay::step_size(up)},
    {HotkeyId::shrink_keypad, MOD_CONTROL | MOD_NOREPEAT, VK_SUBTRACT, overlay::step_size(down)},
    {HotkeyId::grow_keypad, MOD_CONTROL | MOD_NOREPEAT, VK_ADD, overlay::step_size(up)},
}};

bool register_for_this_thread(HotkeyId id, UINT modifiers, UINT key) {
    // The null window ties the hotkey to the calling thread, so it must be unregistered on that
    // thread too.
    return ::RegisterHotKey(nullptr, static_cast<int>(id), modifiers, key) != FALSE;
}

} // namespace

std::optional<UINT> register_first_free(HotkeyId id, std::span<const UINT> keys,
                                        const TryRegisterHotkey& attempt) {
    for (const UINT key : keys) {
        // A successful attempt already holds the key, so going on would take further keys for the
        // same id.
        if (attempt(id, MOD_NOREPEAT, key)) {
            return key;
        }
    }
    return std::nullopt;
}

bool register_main_hotkeys(UINT& f1_key, UINT& f2_key, const TryRegisterHotkey& attempt) {
    // Both ids are tried even if the first fails. With F1 and F3 taken elsewhere, capture lands on
    // F5 and f1_key becomes VK_F5.
    const auto capture = register_first_free(HotkeyId::capture, capture_keys, attempt);
    const auto toggle = register_first_free(HotkeyId::toggle_overlay, toggle_overlay_keys, attempt);
    f1_key = capture.value_or(0);
    f2_key = toggle.value_or(0);
    return capture.has_value() && toggle.has_value();
}

bool register_main_hotkeys(UINT& f1_key, UINT& f2_key) {
    return register_main_hotkeys(f1_key, f2_key, register_for_this_thread);
}

std::vector<HotkeyId> register_overlay_hotkeys(const TryRegisterHotkey& attempt) {
    std::vector<HotkeyId> registered;
    for (const OverlayHotkey& hotkey : overlay_hotkeys) {
        if (attempt(hotkey.id, hotkey.modifiers, hotkey.key)) {
            registered.push_back(hotkey.id);
        }
    }
    return registered;
}

std::vector<HotkeyId> register_overlay_hotkeys() {
    return register_overlay_hotkeys(register_for_this_thread);
}

std::wstring key_name(UINT key) {
    if (key >= VK_F1 && key <= VK_F24) {
        // Function key codes are consecutive: VK_F5 - VK_F1 + 1 is 5, giving "F5".
        return L"F" + std::to_wstring(key - VK_F1 + 1);
    }
    switch (key) {
    case VK_OEM_MINUS:
        return L"-";
    case VK_OEM_PLUS:
        return L"+";
    case VK_SUBTRACT:
        return L"Num -";
    case VK_ADD:
        return L"Num +";
    default:
        return key == 0 ? std::wstring{} : L"#" + std::to_wstring(key);
    }
}

std::wstring overlay_key_name(HotkeyId id) {
    for (const OverlayHotkey& hotkey : overlay_hotkeys) {
        if (hotkey.id == id) {
            // The name comes from the table, so it is returned even when registration failed.
            return ((hotkey.modifiers & MOD_CONTROL) != 0 ? L"Ctrl+" : L"") + key_name(hotkey.key);
        }
    }
    return {};
}

std::optional<OverlayHotkeyMessage> overlay_message_for(HotkeyId id) {
    for (const OverlayHotkey& hotkey : overlay_hotkeys) {
        if (hotkey.id == id) {
            return hotkey.message;
        }
    }
    return std::nullopt;
}

} // namespace kestrova
