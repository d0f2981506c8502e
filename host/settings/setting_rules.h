#pragma once

// The value rules of the stored settings, as functions over the stored text (nothing when the
// key is absent or not a string), so every reader applies them the same way.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// A base-10 leading integer: leading whitespace and a sign accepted, trailing characters
// ignored; nothing without a leading integer or outside the 32-bit range.
std::optional<int> parse_setting_int(std::string_view text) noexcept;

inline constexpr int min_sort_mode = 1;
inline constexpr int max_sort_mode = 4;
inline constexpr int min_nick_chars = 3;
inline constexpr int max_nick_chars = 24;

// Unusable or outside 1..4 gives 1, at start-up, on the sort mode screen and at overlay start alike,
// so the mode the menu marks is the mode the overlay sorts by.
int stored_sort_mode(const std::optional<std::string>& stored) noexcept;
// Overlay start: unusable gives 24, otherwise clamped to 3..24.
int overlay_nick_chars(const std::optional<std::string>& stored) noexcept;
// End of the replays setup: nothing when unusable, otherwise clamped to 3..24.
std::optional<int> usable_nick_chars(const std::optional<std::string>& stored) noexcept;

// Exactly "eu", "na" or "asia".
std::optional<std::string> usable_region(const std::optional<std::string>& stored);

// In the order of the stored characters: tank statistics came last, after smart display.
enum class DisplayField : std::size_t {
    nickname,
    tank,
    battles,
    win_rate,
    average_damage,
    smart_display,
    tank_statistics
};
inline constexpr std::size_t display_field_count = 7;

struct DisplayFields {
    std::array<bool, display_field_count> shown{true, true, true, true, true, true, true};

    [[nodiscard]] bool operator[](DisplayField field) const noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    [[nodiscard]] bool& operator[](DisplayField field) noexcept {
        return shown[static_cast<std::size_t>(field)];
    }
    friend bool operator==(const DisplayFields&, const DisplayFields&) = default;
};

// All shown by default; flags 0..4 come from characters 0..4 when the text has more than 4
// characters, flag 5 from character 5 when it has more than 5, flag 6 from character 6 when it has
// more than 6 ("1" shows, anything else hides): older, shorter texts leave the later flags on.
DisplayFields display_fields_from(const std::optional<std::string>& stored) noexcept;
// Seven characters, "1" shown and "0" hidden.
std::string display_fields_text(const DisplayFields& fields);

struct OverlaySettings {
    int sort_mode = 1;
    int max_nick_chars = 24;
};

} // namespace kestrova
