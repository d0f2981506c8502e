#pragma once

#include <windows.h>

namespace kestrova::overlay {

// Thread messages of the overlay thread; wParam as noted, lParam 0.
inline constexpr UINT msg_visibility = WM_APP + 1;  // -1 toggle, 0 hide, other show
inline constexpr UINT msg_opacity = WM_APP + 2;     // negative 5% down, positive 5% up
inline constexpr UINT msg_size = WM_APP + 3;        // negative 10% down, positive 10% up
inline constexpr UINT msg_refresh = WM_APP + 4;     // repaint both windows
inline constexpr UINT msg_sort_mode = WM_APP + 5;   // 1..4
inline constexpr UINT msg_nick_length = WM_APP + 6; // clamped to 3..24 by the overlay
inline constexpr UINT msg_columns =
    WM_APP + 7; // bit 0 nickname .. bit 4 average damage, bit 5 tank statistics
inline constexpr UINT msg_smart_display = WM_APP + 8; // 0 off, other on

} // namespace kestrova::overlay
