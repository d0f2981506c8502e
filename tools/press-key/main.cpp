// press-key KEY...: presses each key (F1..F12, ctrl+minus, ctrl+plus, ctrl+numpad-minus,
// ctrl+numpad-plus) with SendInput, one after the other. Exit code 0; 1 when the system keeps
// rejecting the input (what it took is printed); 2 on an unknown key (nothing is pressed then).

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "key_names.h"

namespace {

using kestrova::press_key::KeyChord;

constexpr DWORD pause_between_keys_ms = 50;
constexpr int refused_input_attempts = 10;
constexpr DWORD refused_input_pause_ms = 100;

INPUT key_event(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool press(const KeyChord& chord) {
    std::vector<INPUT> events;
    if (chord.control) {
        events.push_back(key_event(VK_CONTROL, false));
    }
    events.push_back(key_event(chord.key, false));
    events.push_back(key_event(chord.key, true));
    if (chord.control) {
        events.push_back(key_event(VK_CONTROL, true));
    }
    // Wine refuses input for a moment at times (SendInput inserts nothing): the key is then still
    // unpressed and is tried again. Part of a chord is never sent twice: its key would go down twice.
    UINT sent = 0;
    for (int attempt = 0; attempt < refused_input_attempts; ++attempt) {
        sent = ::SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
        if (sent != 0) {
            break;
        }
        ::Sleep(refused_input_pause_ms);
    }
    if (sent != events.size()) {
        ::fwprintf(stderr, L"press-key: the system took %u of %u key events (error %lu)\n", sent,
                   static_cast<UINT>(events.size()), ::GetLastError());
        return false;
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<KeyChord> chords;
    for (int i = 1; i < argc; ++i) {
        const auto chord = kestrova::press_key::parse_key(argv[i]);
        if (!chord) {
            ::fwprintf(stderr, L"press-key: unknown key %ls\n", argv[i]);
            return 2;
        }
        chords.push_back(*chord);
    }
    if (chords.empty()) {
        ::fwprintf(stderr, L"usage: press-key KEY...\n");
        return 2;
    }
    for (const KeyChord& chord : chords) {
        if (!press(chord)) {
            return 1;
        }
        ::Sleep(pause_between_keys_ms);
    }
    return 0;
}
