#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace kestrova::press_key {

struct KeyChord {
    WORD key = 0; // virtual-key code
    bool control = false;
};

// "F1".."F12", "ctrl+minus", "ctrl+plus", "ctrl+numpad-minus", "ctrl+numpad-plus".
std::optional<KeyChord> parse_key(std::wstring_view name);

} // namespace kestrova::press_key
