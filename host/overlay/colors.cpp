/*
 * Chooses the colours of figures, names and status texts. A figure goes from its column's
 * descriptor through scale_colour() to the thresholds of one scale, while names are judged by clan
 * tag and highlight. These choices may return the rainbow marker, which is no real colour, so a
 * colour has to pass through resolve() with the current tick count before it is drawn. Apart from
 * the highlight nickname, converted once, no state is kept.
 */
#include "overlay/colors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "build_settings.h"
#include "log/utf8.h"

namespace kestrova::overlay {

Colour win_rate_color(std::optional<float> win_rate) noexcept {
    // A missing rate counts as 0 and comes out white, unlike a missing damage or rating, which is
    // grey.
    const float rate = win_rate.value_or(0.0F);
    if (rate >= 70.0F) {
        return colours::purple;
    }
    if (rate >= 60.0F) {
        return colours::light_blue;
    }
    return rate >= 50.0F ? colours::green : colours::white;
}

Colour avg_damage_color(std::optional<float> avg_damage) noexcept {
    if (!avg_damage) {
        return colours::missing_grey;
    }
    // The upper bounds belong to the lower colour here: exactly 1500 is white and exactly 2000
    // green.
    if (*avg_damage <= 1500.0F) {
        return colours::white;
    }
    if (*avg_damage <= 2000.0F) {
        return colours::green;
    }
    return *avg_damage <= 2500.0F ? colours::light_blue : colours::purple;
}

Colour battles_color(std::optional<std::uint32_t> battles) noexcept {
    const std::uint32_t count = battles.value_or(0);
    // Tested first, as the last line would otherwise make these counts purple. The other limits
    // are inclusive: 5000 is white, 5001 green.
    if (count >= 100000) {
        return colours::rainbow;
    }
    if (count <= 5000) {
        return colours::white;
    }
    if (count <= 20000) {
        return colours::green;
    }
    return count <= 50000 ? colours::light_blue : colours::purple;
}

Colour rating_color(std::optional<float> rating) noexcept {
    if (!rating) {
        return colours::missing_grey;
    }
    if (*rating < 800.0F) {
        return colours::red;
    }
    if (*rating < 1300.0F) {
        return colours::white;
    }
    if (*rating < 1700.0F) {
        return colours::green;
    }
    return *rating < 2200.0F ? colours::light_blue : colours::purple;
}

Colour scale_colour(Scale scale, double value) noexcept {
    switch (scale) {
    case Scale::battles:
        // A mean of 5000.4 is judged as 5000 and stays white; unrounded it would lie above the
        // limit.
        return battles_color(low_32_bits(std::round(value)));
    case Scale::win_rate:
        return win_rate_color(static_cast<float>(value));
    case Scale::damage:
        return avg_damage_color(static_cast<float>(value));
    case Scale::rating:
        // a mean of 1299.6 reads "1300" and is coloured as 1300
        return rating_color(static_cast<float>(std::round(value)));
    case Scale::none:
        break;
    }
    return colours::white;
}

Colour figure_colour(Column column, const PlayerRow& row) noexcept {
    const ColumnSpec& spec = spec_of(column);
    if (const std::optional<double> figure = spec.figure(row)) {
        return scale_colour(spec.scale, *figure);
    }
    // Follows the same rule as cell_text(), so a cell that shows 0 for a missing figure has the
    // colour of a real 0.
    return spec.missing == WhenMissing::zero ? scale_colour(spec.scale, 0.0) : colours::missing_grey;
}

Colour mean_colour(Column column, const std::optional<double>& mean) noexcept {
    return mean ? scale_colour(spec_of(column).scale, *mean) : colours::missing_grey;
}

// The hue may exceed 360, since fmod wraps it, but must not be negative: fmod keeps the sign, and
// the value would fall into the last branch.
Colour hsv_to_colorref(float hue, float saturation, float value) noexcept {
    const float c = value * saturation;
    // h is the sixth of the colour wheel, c the strongest channel and x the one rising or falling
    // within that sixth. Hue 120 with saturation 0.85 and value 1 gives h = 2, c = 0.85 and x = 0,
    // so green leads.
    const float h = std::fmod(hue / 60.0F, 6.0F);
    const float x = c * (1.0F - std::fabs(std::fmod(h, 2.0F) - 1.0F));
    float r = 0;
    float g = 0;
    float b = 0;
    if (h >= 0 && h < 1) {
        r = c, g = x;
    } else if (h >= 1 && h < 2) {
        r = x, g = c;
    } else if (h >= 2 && h < 3) {
        g = c, b = x;
    } else if (h >= 3 && h < 4) {
        g = x, b = c;
    } else if (h >= 4 && h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // Lifts all three channels equally so that the strongest reaches value: in the example m is
    // 0.15, and the result is (38, 255, 38).
    const float m = value - c;
    const auto channel = [m](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::round((v + m) * 255.0F), 0.0F, 255.0F));
    };
    return rgb(channel(r), channel(g), channel(b));
}

Colour rainbow_color(std::uint32_t tick_count) noexcept {
    // Ten ticks make one degree, so tick 1200 is hue 120 and tick 3600 is back at 0.
    return hsv_to_colorref(std::fmod(static_cast<float>(tick_count) / 10.0F, 360.0F), 0.85F, 1.0F);
}

Colour resolve(Colour colour, std::uint32_t tick_count) noexcept {
    // rgb() leaves the high byte clear, so no real colour can be taken for the marker.
    return colour == colours::rainbow ? rainbow_color(tick_count) : colour;
}

bool is_publisher_clan(std::string_view clan_tag) noexcept {
    std::string upper(clan_tag);
    for (char& c : upper) {
        // Letters are converted by hand so that the result does not depend on the locale. The
        // whole tag must match: "wg" does, "WG2" does not.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper == "LESTA" || upper == "WG";
}

namespace {

// the core writes this in place of a nickname it could not resolve
constexpr std::wstring_view error_nickname = L"Press Acc/Error";

bool is_publisher_row(const PlayerRow& row) {
    return row.clan_tag && is_publisher_clan(*row.clan_tag);
}

} // namespace

bool is_highlighted(const PlayerRow& row, std::wstring_view highlight) {
    // Without the empty test, a row with an empty nickname would match when no highlight is set.
    return !highlight.empty() && from_utf8(row.nickname) == highlight;
}

std::wstring_view highlight_nickname() noexcept {
    // Static, so the returned view stays valid after the call and the conversion runs only once.
    static const std::wstring nickname = from_utf8(KESTROVA_HIGHLIGHT_NICKNAME);
    return nickname;
}

Colour nickname_color(const PlayerRow& row, std::wstring_view cell_text, std::wstring_view highlight) {
    if (cell_text == error_nickname) {
        return colours::red;
    }
    // Comes before the highlight, so a highlighted player with a publisher tag stays blue.
    if (is_publisher_row(row)) {
        return colours::publisher_blue;
    }
    return is_highlighted(row, highlight) ? colours::rainbow : colours::white;
}

Colour tank_color(const PlayerRow& row, bool tank_only, std::wstring_view highlight) {
    // Beside a nickname column neither test can pass, and the tank stays grey because the nickname
    // carries the colour.
    if (tank_only && is_publisher_row(row)) {
        return colours::publisher_blue;
    }
    return tank_only && is_highlighted(row, highlight) ? colours::rainbow : colours::tank_grey;
}

Colour status_color(std::wstring_view message,
                    std::initializer_list<std::wstring_view> failure_texts) noexcept {
    // Only an exact match with a listed text counts, so the caller must pass the failure texts in
    // the language of the message.
    return std::ranges::find(failure_texts, message) != failure_texts.end() ? colours::red
                                                                            : colours::header_grey;
}

} // namespace kestrova::overlay
