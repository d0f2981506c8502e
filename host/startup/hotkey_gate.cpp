#include "startup/hotkey_gate.h"

#include <optional>

#include "log/host_log.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

// the gate of this thread's message loop, for the hook's callback (which has no context of its own)
thread_local HotkeyGate* following_gate = nullptr;

// A window and the windows that own it, up to the top one.
bool is_or_owns(HWND window, HWND candidate) {
    for (HWND at = candidate; at != nullptr; at = ::GetWindow(at, GW_OWNER)) {
        if (at == window) {
            return true;
        }
    }
    return false;
}

std::wstring process_image_path(DWORD process_id) {
    // the limited right is granted even for a game that runs elevated
    const win32::UniqueHandle<win32::traits::KernelObject> process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) {
        return {};
    }
    for (DWORD capacity = 512; capacity <= 32'768; capacity *= 2) {
        std::wstring path(capacity, L'\0');
        DWORD length = capacity;
        if (::QueryFullProcessImageNameW(process.get(), 0, path.data(), &length) != FALSE) {
            path.resize(length);
            return path;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return {};
        }
    }
    return {};
}

void unregister(HotkeyId id) {
    ::UnregisterHotKey(nullptr, static_cast<int>(id));
}

} // namespace

std::optional<bool> hold_for(HotkeyScope scope, const ForegroundWindow& foreground,
                             const std::vector<std::wstring>& games) {
    if (scope == HotkeyScope::always) {
        return true;
    }
    if (foreground.none) {
        return std::nullopt; // between two windows: the next event says which
    }
    return foreground.own_console || is_game_executable(foreground.image_path, games);
}

ForegroundWindow describe_foreground(HWND window) {
    if (window == nullptr) {
        return {.none = true, .own_console = false, .image_path = {}};
    }
    // In a classic console this is the console's own window; in a terminal it is a hidden window
    // that the terminal's window owns.
    const HWND console = ::GetConsoleWindow();
    if (console != nullptr && is_or_owns(window, console)) {
        return {.none = false, .own_console = true, .image_path = {}};
    }
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    return {.none = false,
            .own_console = false,
            .image_path = process_id != 0 ? process_image_path(process_id) : std::wstring{}};
}

HotkeyGate::HotkeyGate(HotkeyScope scope, std::vector<std::wstring> games)
    : scope_(scope), games_(std::move(games)) {}

HotkeyGate::~HotkeyGate() {
    if (hook_ != nullptr) {
        ::UnhookWinEvent(hook_);
    }
    if (following_gate == this) {
        following_gate = nullptr;
    }
    release();
}

const HeldKeys& HotkeyGate::start() {
    hold(); // once, so that the keys it can have are known (and shown) before the game is started
    if (scope_ == HotkeyScope::always) {
        return keys_;
    }
    following_gate = this;
    // out of context: delivered to this thread's message loop, with no code in other processes
    hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                              &HotkeyGate::on_event, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (hook_ == nullptr) {
        log_to_file(win32::last_error_message(L"SetWinEventHook: the hotkeys stay held"));
        return keys_;
    }
    follow(::GetForegroundWindow());
    return keys_;
}

void HotkeyGate::follow(HWND foreground) {
    const std::optional<bool> hold_now = hold_for(scope_, describe_foreground(foreground), games_);
    if (!hold_now || *hold_now == holding_) {
        return;
    }
    if (*hold_now) {
        hold();
    } else {
        release();
    }
}

void CALLBACK HotkeyGate::on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (event == EVENT_SYSTEM_FOREGROUND && object == OBJID_WINDOW && following_gate != nullptr) {
        following_gate->follow(window);
    }
}

void HotkeyGate::hold() {
    if (holding_) {
        return;
    }
    HeldKeys now;
    register_main_hotkeys(now.capture, now.toggle_overlay);
    now.overlay = register_overlay_hotkeys();
    holding_ = true;
    if (now != keys_ && (keys_.capture != 0 || keys_.toggle_overlay != 0)) {
        // another program took a key while the game was away
        log_to_file(L"Hotkeys taken again on other keys: capture " + key_name(now.capture) + L", overlay " +
                    key_name(now.toggle_overlay));
    }
    keys_ = std::move(now);
}

void HotkeyGate::release() {
    if (!holding_) {
        return;
    }
    if (keys_.capture != 0) {
        unregister(HotkeyId::capture);
    }
    if (keys_.toggle_overlay != 0) {
        unregister(HotkeyId::toggle_overlay);
    }
    for (const HotkeyId id : keys_.overlay) {
        unregister(id);
    }
    holding_ = false;
}

} // namespace kestrova
