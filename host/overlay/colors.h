#pragma once

// The overlay's palette and colour scales. Colours are Win32 COLORREF values (0x00BBGGRR); the
// animated rainbow is a marker that the painter resolves with the current tick count, so the
// scales stay pure.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "overlay/columns.h"
#include "overlay/player_row.h"

namespace kestrova::overlay {

using Colour = std::uint32_t;

constexpr Colour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

namespace colours {
inline constexpr Colour background = rgb(32, 32, 32);
inline constexpr Colour white = rgb(255, 255, 255);
inline constexpr Colour header_grey = rgb(204, 204, 204);
inline constexpr Colour tank_grey = rgb(221, 221, 221);
inline constexpr Colour missing_grey = rgb(187, 187, 187);
inline constexpr Colour separator = rgb(51, 51, 51);
inline constexpr Colour red = rgb(255, 68, 68);
inline constexpr Colour green = rgb(102, 187, 106);
inline constexpr Colour light_blue = rgb(79, 195, 247);
inline constexpr Colour purple = rgb(181, 107, 255);
inline constexpr Colour publisher_blue = rgb(102, 204, 255);
inline constexpr Colour platoon_fallback = rgb(122, 177, 255);
// not a COLORREF (the high byte is set): "the rainbow colour of this moment"
inline constexpr Colour rainbow = 0x01000000;
} // namespace colours

Colour win_rate_color(std::optional<float> win_rate) noexcept;
Colour avg_damage_color(std::optional<float> avg_damage) noexcept;
Colour battles_color(std::optional<std::uint32_t> battles) noexcept;
// Red below 800, white below 1300, green below 1700, light blue below 2200, purple from there; grey
// when there is none.
Colour rating_color(std::optional<float> rating) noexcept;

// A figure's colour on its column's scale (a count and a rating rounded to the whole number shown
// first).
Colour scale_colour(Scale scale, double value) noexcept;
// A row's figure in its column: grey when the row has none and the column shows "n/a" for it.
Colour figure_colour(Column column, const PlayerRow& row) noexcept;
// A mean in the averages row: grey when there is none.
Colour mean_colour(Column column, const std::optional<double>& mean) noexcept;

// Standard HSV to RGB; hue in degrees, saturation and value in 0..1.
Colour hsv_to_colorref(float hue, float saturation, float value) noexcept;
// The rainbow at a tick count: one full turn of hue every 3.6 s.
Colour rainbow_color(std::uint32_t tick_count) noexcept;
// `colour` itself, or the rainbow of this tick when it is the rainbow marker.
Colour resolve(Colour colour, std::uint32_t tick_count) noexcept;

// A clan tag of the publisher's staff ("WG" or "LESTA", ASCII case ignored).
bool is_publisher_clan(std::string_view clan_tag) noexcept;

// The one nickname singled out in rainbow colour; a build setting, empty for none.
std::wstring_view highlight_nickname() noexcept;
// Whether `row` is that player's; never with an empty `highlight`.
bool is_highlighted(const PlayerRow& row, std::wstring_view highlight);

// Red for the core's error marker, then publisher blue, then the highlight rainbow, else white.
Colour nickname_color(const PlayerRow& row, std::wstring_view cell_text, std::wstring_view highlight);
// Tank grey, except that a tank-only table colours the tank like the nickname would be.
Colour tank_color(const PlayerRow& row, bool tank_only, std::wstring_view highlight);
// Red for the texts of a failure (a failed fetch, a refused application id, a service that did not
// answer), header grey for any other status.
Colour status_color(std::wstring_view message,
                    std::initializer_list<std::wstring_view> failure_texts) noexcept;

} // namespace kestrova::overlay
