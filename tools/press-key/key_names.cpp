/*
 * Maps a key's name to a virtual-key code and a control flag: fixed chords come from a table,
 * function keys are computed, and any other name gives an empty result. Matching is
 * case-sensitive.
 */
#include "key_names.h"

#include <array>

namespace kestrova::press_key {

std::optional<KeyChord> parse_key(std::wstring_view name) {
    constexpr std::array<std::pair<std::wstring_view, KeyChord>, 4> chords{{
        {L"ctrl+minus", {VK_OEM_MINUS, true}},
        {L"ctrl+plus", {VK_OEM_PLUS, true}},
        {L"ctrl+numpad-minus", {VK_SUBTRACT, true}},
        {L"ctrl+numpad-plus", {VK_ADD, true}},
    }};
    for (const auto& [text, chord] : chords) {
        if (name == text) {
            return chord;
        }
    }
    if (name.size() < 2 || name.size() > 3 || name[0] != L'F') {
        return std::nullopt;
    }
    int number = 0;
    for (const wchar_t c : name.substr(1)) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        number = number * 10 + (c - L'0');
    }
    // The test for a leading zero rejects "F05", which would otherwise pass as 5.
    if (number < 1 || number > 12 || name[1] == L'0') {
        return std::nullopt;
    }
    // The codes for F1 to F12 are consecutive, so "F5" gives VK_F1 + 4.
    return KeyChord{static_cast<WORD>(VK_F1 + number - 1), false};
}

} // namespace kestrova::press_key
