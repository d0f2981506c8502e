#pragma once

// Holds the global hotkeys only while they are the player's to press: while a game process or
// Kestrova's own console is the foreground window, or all the time when the player chose so. A
// foreground event hook on the main thread takes the keys when a game comes to the front and
// gives them back when it leaves, so F1 to F4 and Ctrl with minus or plus keep working in every
// other program.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/hotkey_settings.h"
#include "startup/hotkeys.h"

namespace kestrova {

// The keys an instance of the gate holds; 0 for an id that could not be registered.
struct HeldKeys {
    UINT capture = 0;
    UINT toggle_overlay = 0;
    std::vector<HotkeyId> overlay; // the opacity and size ids that registered
    friend bool operator==(const HeldKeys&, const HeldKeys&) = default;
};

// What the gate needs to know of the foreground window.
struct ForegroundWindow {
    bool none = false;        // no window is in front (a switch between two)
    bool own_console = false; // Kestrova's console window, or the terminal window that hosts it
    std::wstring image_path;  // the executable of the window's process; empty when it cannot be read
};

// The decision, over plain data: true to hold, false to release, nothing to keep the present state.
std::optional<bool> hold_for(HotkeyScope scope, const ForegroundWindow& foreground,
                             const std::vector<std::wstring>& games);

// Reads what the decision needs of a real window.
ForegroundWindow describe_foreground(HWND window);

class HotkeyGate {
public:
    HotkeyGate(HotkeyScope scope, std::vector<std::wstring> games);
    HotkeyGate(const HotkeyGate&) = delete;
    HotkeyGate& operator=(const HotkeyGate&) = delete;
    ~HotkeyGate();

    // Learns which keys can be held (registering them once), keeps them when they are to be held
    // now, and from here on follows the foreground. Call on the thread whose message loop runs;
    // one gate per thread.
    const HeldKeys& start();
    // A new foreground window (what the event hook calls; tests call it with their own windows).
    void follow(HWND foreground);

    [[nodiscard]] bool holding() const noexcept { return holding_; }
    // The keys held now, or those held when they last were.
    [[nodiscard]] const HeldKeys& keys() const noexcept { return keys_; }

private:
    static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                  DWORD thread, DWORD time);
    void hold();
    void release();

    HotkeyScope scope_;
    std::vector<std::wstring> games_;
    HWINEVENTHOOK hook_ = nullptr;
    bool holding_ = false;
    HeldKeys keys_;
};

} // namespace kestrova
