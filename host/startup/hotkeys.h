#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "overlay/overlay_messages.h"

namespace kestrova {

// Ids of the global hotkeys registered for the main thread (window handle null, so WM_HOTKEY
// arrives in the thread's own queue).
enum class HotkeyId : int {
    capture = 1,
    toggle_overlay = 2,
    opacity_down = 1003,
    opacity_up = 1004,
    shrink = 1005,
    grow = 1006,
    shrink_keypad = 1007,
    grow_keypad = 1008,
};

// Keys tried for ids 1 and 2, the usual key first: another program may already hold F1 or F2.
// F12 is never tried: the system keeps it for the debugger.
inline constexpr std::array<UINT, 6> capture_keys{VK_F1, VK_F3, VK_F5, VK_F7, VK_F9, VK_F11};
inline constexpr std::array<UINT, 5> toggle_overlay_keys{VK_F2, VK_F4, VK_F6, VK_F8, VK_F10};

// One RegisterHotKey-like attempt; true when the key is now registered.
using TryRegisterHotkey = std::function<bool(HotkeyId id, UINT modifiers, UINT key)>;

// The first of keys that registers for id (with MOD_NOREPEAT), or nothing when none does.
std::optional<UINT> register_first_free(HotkeyId id, std::span<const UINT> keys,
                                        const TryRegisterHotkey& attempt);

// Registers ids 1 and 2 with their fallbacks; true only when both registered. The keys used are
// reported through the out parameters (0 for an id that could not be registered).
bool register_main_hotkeys(UINT& f1_key, UINT& f2_key, const TryRegisterHotkey& attempt);
// The same through RegisterHotKey for the calling thread.
bool register_main_hotkeys(UINT& f1_key, UINT& f2_key);

// Opacity and size keys; each failure is ignored (F3 is taken when it replaced F1). The ids that
// registered.
std::vector<HotkeyId> register_overlay_hotkeys(const TryRegisterHotkey& attempt);
std::vector<HotkeyId> register_overlay_hotkeys();

// "F1" to "F24" for a function key, "Ctrl+" and the key for the size keys; empty for 0.
std::wstring key_name(UINT key);
// The key and modifiers an overlay hotkey id is registered on, as key_name shows them.
std::wstring overlay_key_name(HotkeyId id);

// The thread message an overlay hotkey turns into.
using OverlayHotkeyMessage = overlay::OverlayMessage;
std::optional<OverlayHotkeyMessage> overlay_message_for(HotkeyId id);

} // namespace kestrova
