#pragma once

// The overlay thread's messages: every sender builds them with the functions below and posts them
// through OverlayThread::post (the F2 toggle also to a window); the overlay decodes them with the
// functions at the end. lParam is 0 for all of them; only OverlayThread's relaunch and session line
// carry one.

#include <windows.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "settings/setting_rules.h"

namespace kestrova::overlay {

inline constexpr UINT msg_visibility = WM_APP + 1;
inline constexpr UINT msg_opacity = WM_APP + 2;
inline constexpr UINT msg_size = WM_APP + 3;
inline constexpr UINT msg_refresh = WM_APP + 4;
inline constexpr UINT msg_sort_mode = WM_APP + 5;
inline constexpr UINT msg_nick_length = WM_APP + 6;
inline constexpr UINT msg_columns = WM_APP + 7;
inline constexpr UINT msg_smart_display = WM_APP + 8;
// lParam: a heap OverlayThreadStart for the same thread's next launch, which the thread takes over
inline constexpr UINT msg_relaunch = WM_APP + 9;
inline constexpr UINT msg_battle_ended = WM_APP + 10;
inline constexpr UINT msg_win_chance = WM_APP + 11;
// lParam: a heap std::wstring, the session's new line, which the overlay takes over
inline constexpr UINT msg_session_line = WM_APP + 12;

struct OverlayMessage {
    UINT message;
    WPARAM wparam;
    friend bool operator==(const OverlayMessage&, const OverlayMessage&) = default;
};

namespace wire {
inline constexpr WPARAM toggle = static_cast<WPARAM>(-1);
inline constexpr WPARAM unknown = static_cast<WPARAM>(-1);
inline constexpr double hundredths = 100.0;
constexpr WPARAM direction(int direction) noexcept {
    return direction < 0 ? static_cast<WPARAM>(-1) : 1;
}
} // namespace wire

constexpr OverlayMessage toggle_visibility() noexcept {
    return {msg_visibility, wire::toggle};
}
constexpr OverlayMessage set_visibility(bool shown) noexcept {
    return {msg_visibility, shown ? WPARAM{1} : WPARAM{0}};
}
// 5% more opaque for a positive direction, 5% less for a negative one
constexpr OverlayMessage step_opacity(int direction) noexcept {
    return {msg_opacity, wire::direction(direction)};
}
// 10% larger for a positive direction, 10% smaller for a negative one
constexpr OverlayMessage step_size(int direction) noexcept {
    return {msg_size, wire::direction(direction)};
}
// repaint both windows
constexpr OverlayMessage refresh() noexcept {
    return {msg_refresh, 0};
}
// the battle is over: its players file goes and the tables empty
constexpr OverlayMessage battle_ended() noexcept {
    return {msg_battle_ended, 0};
}
constexpr OverlayMessage set_sort_mode(SortMode mode) noexcept {
    return {msg_sort_mode, static_cast<WPARAM>(sort_mode_number(mode))};
}
// the overlay clamps it to 3..24
constexpr OverlayMessage set_nick_length(int length) noexcept {
    return {msg_nick_length, static_cast<WPARAM>(length)};
}
// bit 0 nickname .. bit 4 average damage, bit 5 tank statistics, bit 6 rating, bit 7 tank rating
constexpr OverlayMessage set_columns(const ColumnSet& columns) noexcept {
    WPARAM mask = 0;
    for (std::size_t bit = 0; bit < columns.size(); ++bit) {
        mask |= columns[bit] ? WPARAM{1} << bit : 0;
    }
    return {msg_columns, mask};
}
constexpr OverlayMessage set_smart_display(bool on) noexcept {
    return {msg_smart_display, on ? WPARAM{1} : WPARAM{0}};
}
// the allies' win chance in percent (0..100, to a hundredth) for the players file now in place;
// nothing when it cannot be worked out
inline OverlayMessage set_allies_win_chance(std::optional<double> percent) noexcept {
    if (!percent || !(*percent >= 0.0 && *percent <= 100.0)) {
        return {msg_win_chance, wire::unknown};
    }
    return {msg_win_chance, static_cast<WPARAM>(std::lround(*percent * wire::hundredths))};
}

// The two ways a message travels: to the overlay thread's queue (OverlayThread::post for everyone
// but the overlay itself), or to one of its windows.
inline bool post_to_thread(DWORD thread, const OverlayMessage& message) noexcept {
    return ::PostThreadMessageW(thread, message.message, message.wparam, 0) != FALSE;
}
inline bool post_to_window(HWND window, const OverlayMessage& message) noexcept {
    return ::PostMessageW(window, message.message, message.wparam, 0) != FALSE;
}

// Decoding, on the overlay thread.

// msg_visibility: nothing for "toggle", else whether to show.
constexpr std::optional<bool> visibility_of(WPARAM wparam) noexcept {
    if (wparam == wire::toggle) {
        return std::nullopt;
    }
    return wparam != 0;
}
// msg_opacity and msg_size: -1, 0 or +1.
constexpr int direction_of(WPARAM wparam) noexcept {
    const auto value = static_cast<INT_PTR>(wparam);
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}
// msg_sort_mode: nothing for a number outside 1..4.
constexpr std::optional<SortMode> sort_mode_of(WPARAM wparam) noexcept {
    return sort_mode_numbered(static_cast<INT_PTR>(wparam));
}
// msg_nick_length
constexpr int nick_length_of(WPARAM wparam) noexcept {
    const auto value = static_cast<INT_PTR>(wparam);
    return static_cast<int>(value < min_nick_chars   ? min_nick_chars
                            : value > max_nick_chars ? max_nick_chars
                                                     : value);
}
// msg_win_chance: the percent, or nothing when unknown.
constexpr std::optional<double> allies_win_chance_of(WPARAM wparam) noexcept {
    if (wparam > static_cast<WPARAM>(100.0 * wire::hundredths)) {
        return std::nullopt;
    }
    return static_cast<double>(wparam) / wire::hundredths;
}
// msg_columns
constexpr ColumnSet columns_in(WPARAM mask) noexcept {
    ColumnSet columns{};
    for (std::size_t bit = 0; bit < columns.size(); ++bit) {
        columns[bit] = (mask & (WPARAM{1} << bit)) != 0;
    }
    return columns;
}

} // namespace kestrova::overlay
