#include "overlay/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrova::overlay {
namespace {

struct Limits {
    int low;
    int high;
};

constexpr std::array<Limits, column_count> column_limits{{
    {140, 480}, // nickname
    {60, 120},  // tank
    {60, 120},  // battles
    {70, 140},  // win rate
    {80, 160},  // average damage
    {60, 120},  // battles in the tank
    {70, 140},  // win rate in the tank
}};

// short nicknames need less room, so the nickname column may be narrower for them
constexpr int short_nick_chars = 10;
constexpr int short_nick_min_width = 70;

constexpr std::size_t index(Column column) noexcept {
    return static_cast<std::size_t>(column);
}

int nickname_minimum(float scale, int nick_length) noexcept {
    return scaled(scale, nick_length <= short_nick_chars ? short_nick_min_width : column_limits[0].low);
}

int at_least_zero_or_one(int value) noexcept {
    return value < 1 ? 0 : value;
}

} // namespace

int scaled(float scale, int n) noexcept {
    return static_cast<int>(std::lroundf(static_cast<float>(n) * scale));
}

FontHeights font_heights(float scale) noexcept {
    const auto height = [scale](int points) {
        const int value = scaled(scale, points);
        return value == 0 ? -1 : value;
    };
    return {height(-16), height(-15)};
}

int first_line_y(float scale) noexcept {
    return scaled(scale, 30);
}

int row_height(float scale) noexcept {
    return scaled(scale, 20);
}

ColumnWidths column_widths(const ColumnMeasures& measures, const ColumnSet& shown, float scale,
                           int nick_length, int work_area_width) noexcept {
    const int gap = scaled(scale, 12);
    ColumnWidths widths{};
    for (std::size_t i = 0; i < column_count; ++i) {
        if (!shows(shown, static_cast<Column>(i))) {
            continue;
        }
        const int low = i == index(Column::nickname) ? nickname_minimum(scale, nick_length)
                                                     : scaled(scale, column_limits[i].low);
        int width =
            std::clamp(measures.widest[i] + gap, low, std::max(low, scaled(scale, column_limits[i].high)));
        width = std::max(width, measures.header[i] + gap);
        if (i == index(Column::nickname) || i == index(Column::tank)) {
            width = std::max(width, measures.averages_label + gap);
        }
        widths[i] = width;
    }
    const int total = scaled(scale, 10) + std::accumulate(widths.begin(), widths.end(), 0);
    const int room = work_area_width - scaled(scale, 16);
    int& nickname = widths[index(Column::nickname)];
    if (total > room && shows(shown, Column::nickname)) {
        nickname =
            std::max(nickname - (total - room), std::min(nickname, nickname_minimum(scale, nick_length)));
    }
    return widths;
}

ColumnWidths column_positions(const ColumnWidths& widths, Table table, float scale) noexcept {
    static constexpr std::array allies_order{
        Column::nickname,       Column::tank,         Column::battles,      Column::win_rate,
        Column::average_damage, Column::tank_battles, Column::tank_win_rate};
    ColumnWidths positions{};
    int x = scaled(scale, 10);
    const auto place = [&](Column column) {
        positions[index(column)] = x;
        x += widths[index(column)];
    };
    if (table == Table::allies) {
        std::for_each(allies_order.begin(), allies_order.end(), place);
    } else {
        std::for_each(allies_order.rbegin(), allies_order.rend(), place);
    }
    return positions;
}

Rect fitted_window(Table table, int content_bottom, const ColumnWidths& widths, float scale,
                   const Rect& window, const Rect& work_area) noexcept {
    const int height = content_bottom + scaled(scale, 10);
    const int width =
        std::max(scaled(scale, 320), scaled(scale, 10) + std::accumulate(widths.begin(), widths.end(), 0));
    int x = table == Table::allies ? window.left : window.right - width;
    x = at_least_zero_or_one(std::min(x, work_area.right - width));
    const int y = at_least_zero_or_one(std::min(window.top, work_area.bottom - height));
    return {x, y, x + width, y + height};
}

namespace {

int platoon_room(float scale) noexcept {
    return scaled(scale, 14) + scaled(scale, 4);
}

int gunmark_room(float scale) noexcept {
    return scaled(scale, 18) + scaled(scale, 4);
}

Rect sized(int x, int y, int width, int height) noexcept {
    return {x, y, x + width, y + height};
}

} // namespace

Span nickname_text_span(Table table, int column_x, int column_width, bool has_platoon, float scale) noexcept {
    const int room = has_platoon ? platoon_room(scale) : 0;
    return {table == Table::allies ? column_x + room : column_x, column_width - room};
}

Span tank_text_span(Table table, int column_x, int column_width, bool has_gun_marks, float scale) noexcept {
    const int room = has_gun_marks ? gunmark_room(scale) : 0;
    return {table == Table::allies ? column_x + room : column_x, column_width - room};
}

Rect platoon_icon_rect(Table table, int column_x, int column_width, int row_y, float scale) noexcept {
    const int x =
        table == Table::allies ? column_x + scaled(scale, 2) : column_x + column_width - platoon_room(scale);
    return sized(x, row_y + scaled(scale, 4), scaled(scale, 14), scaled(scale, 14));
}

Rect gunmark_icon_rect(Table table, int column_x, int column_width, int text_width, int row_y,
                       float scale) noexcept {
    const int width = scaled(scale, 18);
    int x = column_x + scaled(scale, 2);
    if (table == Table::enemies) {
        x = std::max(column_x, std::min(column_x + text_width + scaled(scale, 4),
                                        column_x + column_width - scaled(scale, 2) - width));
    }
    return sized(x, row_y + scaled(scale, 2), width, scaled(scale, 14));
}

Point initial_position(Table table, const StoredPoint& stored, int width, int height,
                       const Rect& work_area) noexcept {
    constexpr int margin = 8;
    constexpr int top_offset = 60;
    int x = 0;
    if (table == Table::allies) {
        x = stored.x.value_or(work_area.left + margin);
    } else {
        x = stored.x ? *stored.x - width : work_area.right - width - margin;
    }
    const int y = stored.y.value_or(work_area.top + top_offset);
    return {at_least_zero_or_one(std::min(x, work_area.right - width)),
            at_least_zero_or_one(std::min(y, work_area.bottom - height))};
}

int corner_radius(float scale, int dpi_x) noexcept {
    const float factor = dpi_x > 0 ? static_cast<float>(dpi_x) / 96.0F : 1.0F;
    return std::clamp(static_cast<int>(std::lroundf(scale * 12.0F * factor)), 4, 64);
}

} // namespace kestrova::overlay
