/*
 * Turns measured text widths, a draw scale and a work area into the pixel places of a table's
 * columns, icons, text and window. Cell widths with their icon room go into column_widths, whose
 * result feeds both column_positions and fitted_window, so that columns and window agree. Nothing
 * is remembered between calls: fitted_pair takes its earlier result as `current`, and the caller
 * has to hand it back. The two tables mirror each other, the allies anchored at their left edge
 * and the enemies at their right.
 */
#include "overlay/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrova::overlay {
namespace {

// short nicknames need less room, so the nickname column may be narrower for them
constexpr int short_nick_chars = 10;
// In pixels at scale 1, like the limits in the column specs; nickname_minimum scales whichever it
// picks.
constexpr int short_nick_min_width = 70;

int nickname_minimum(float scale, int nick_length) noexcept {
    return scaled(scale, nick_length <= short_nick_chars ? short_nick_min_width
                                                         : spec_of(Column::nickname).limits.low);
}

// `start` moved back inside [low, high - size], the low edge winning when the size does not fit
int kept_inside(int start, int size, int low, int high) noexcept {
    // With low 0 and high 1920, a start of 1900 and size 300 gives 1620. A size of 2000 gives
    // min(1900, -80) and then 0, so the overflow is at the far edge.
    return std::max(std::min(start, high - size), low);
}

} // namespace

Rect united(const Rect& a, const Rect& b) noexcept {
    const auto empty = [](const Rect& r) {
        return r.width() <= 0 || r.height() <= 0;
    };
    // An empty rectangle must not take part in the min/max below, or its corner, often 0,0, would
    // stretch the result. When both are empty, b comes back as it is.
    if (empty(a)) {
        return b;
    }
    if (empty(b)) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int scaled(float scale, int n) noexcept {
    // Each length is rounded by itself, so a sum of parts can differ from the scaled sum: at 1.3,
    // 18 and 4 give 23 + 5 = 28, while 22 gives 29. Code that reserves room and code that uses it
    // must add the same parts.
    return static_cast<int>(std::lroundf(static_cast<float>(n) * scale));
}

float draw_scale(float player_scale, int dpi, float fit) noexcept {
    constexpr int standard_dpi = 96;
    // A dpi of 0 or less counts as a standard screen. At 144 dpi, a player scale of 1.0 and a fit
    // of 0.9 give 1.35.
    const float screen = dpi > 0 ? static_cast<float>(dpi) / static_cast<float>(standard_dpi) : 1.0F;
    return player_scale * screen * fit;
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

int rows_top(float scale) noexcept {
    return first_line_y(scale) + scaled(scale, 18) + scaled(scale, 4);
}

int row_height(float scale) noexcept {
    return scaled(scale, 20);
}

RowsShown rows_shown(std::size_t players, int max_height, float scale) noexcept {
    // the header above the rows; the separator, the averages row and the margin below them
    const int fixed = rows_top(scale) + scaled(scale, 8) + scaled(scale, 20) + scaled(scale, 10);
    // At a tiny scale the row height rounds to 0; at least 1 keeps the division below defined.
    const int row = std::max(row_height(scale), 1);
    // The lower bound of 1 is applied before the cast, since a negative count would turn into a
    // huge unsigned one. At scale 1 the fixed part is 52 + 8 + 20 + 10 = 90, so a height of 400
    // leaves 310 / 20 = 15 slots.
    const auto slots = static_cast<std::size_t>(std::max((max_height - fixed) / row, 1));
    if (players <= slots) {
        return {players, 0};
    }
    // One slot goes to the line that counts the left-out players: 20 players in 15 slots give 14
    // shown and 6 left out. With a single slot no player is shown.
    return {slots - 1, players - (slots - 1)};
}

namespace {

// Used both to widen the nickname cell and to cut its text span, so the two stay equal; 14 is also
// the shield's width in platoon_icon_rect.
int platoon_room(float scale) noexcept {
    return scaled(scale, 14) + scaled(scale, 4);
}

int gunmark_room(float scale) noexcept {
    return scaled(scale, 18) + scaled(scale, 4);
}

} // namespace

int nickname_cell_width(int text_width, bool has_platoon, float scale) noexcept {
    return text_width + (has_platoon ? platoon_room(scale) : 0);
}

int tank_cell_width(int text_width, bool has_gun_marks, float scale) noexcept {
    return text_width + (has_gun_marks ? gunmark_room(scale) : 0);
}

int column_gap(float scale) noexcept {
    return scaled(scale, 12);
}

ColumnWidths column_widths(const ColumnMeasures& measures, const ColumnSet& shown, float scale,
                           int nick_length, int work_area_width) noexcept {
    const int gap = column_gap(scale);
    ColumnWidths widths{};
    for (std::size_t i = 0; i < column_count; ++i) {
        // A skipped column keeps the 0 it was initialised with, so the sums and positions need no
        // test for hidden columns.
        if (!shows(shown, static_cast<Column>(i))) {
            continue;
        }
        const ColumnSpec& spec = column_specs[i];
        const int low = spec.column == Column::nickname ? nickname_minimum(scale, nick_length)
                                                        : scaled(scale, spec.limits.low);
        // std::clamp needs low <= high, which the inner max ensures even where the short-nickname
        // minimum or rounding would cross the upper limit.
        int width = std::clamp(measures.widest[i] + gap, low, std::max(low, scaled(scale, spec.limits.high)));
        // Applied after the clamp, so a long header may exceed the column's upper limit. With a
        // low of 70, a widest text of 40, a header of 65 and a gap of 12, the width goes from 52
        // to 70 and then to 77.
        width = std::max(width, measures.header[i] + gap);
        // the averages label is drawn in the text columns
        if (spec.is_text()) {
            width = std::max(width, measures.averages_label + gap);
        }
        widths[i] = width;
    }
    const int total = scaled(scale, 10) + std::accumulate(widths.begin(), widths.end(), 0);
    const int room = work_area_width - scaled(scale, 16);
    int& nickname = widths[at(Column::nickname)];
    if (total > room && shows(shown, Column::nickname)) {
        // Takes the excess from the nickname but stops at its minimum, which may be narrower than
        // its header. With room 984, total 1010 and nickname 150, it becomes 124; with total 1100
        // it would be 34 and stays at a minimum of 70, leaving the table wider than the room.
        nickname =
            std::max(nickname - (total - room), std::min(nickname, nickname_minimum(scale, nick_length)));
    }
    return widths;
}

ColumnWidths column_positions(const ColumnWidths& widths, Table table, float scale) noexcept {
    ColumnWidths positions{};
    int x = scaled(scale, 10);
    // the columns' own order is the allies'
    for (std::size_t n = 0; n < column_count; ++n) {
        // Only the walking order is reversed; the result is still indexed by column. Three columns
        // of widths 50, 0 and 30 at scale 1 would start at 10, 60, 60 for the allies and at 40,
        // 40, 10 for the enemies.
        const std::size_t i = table == Table::allies ? n : column_count - 1 - n;
        positions[i] = x;
        x += widths[i];
    }
    return positions;
}

int fitted_width(const ColumnWidths& widths, float scale) noexcept {
    return std::max(scaled(scale, 320), scaled(scale, 10) + std::accumulate(widths.begin(), widths.end(), 0));
}

Rect fitted_window(Table table, int content_bottom, const ColumnWidths& widths, float scale,
                   const Rect& window, const Rect& work_area) noexcept {
    const int height = content_bottom + scaled(scale, 10);
    const int width = fitted_width(widths, scale);
    // The enemies' left edge is derived from the old right edge, so a change of width moves the
    // left side. A right edge of 1900 and a new width of 400 give x = 1500.
    const int x = kept_inside(table == Table::allies ? window.left : window.right - width, width,
                              work_area.left, work_area.right);
    const int y = kept_inside(window.top, height, work_area.top, work_area.bottom);
    return {x, y, x + width, y + height};
}

namespace {

Rect sized(int x, int y, int width, int height) noexcept {
    return {x, y, x + width, y + height};
}

} // namespace

namespace {

// the gap stays free of text: it keeps the text off the next column and off the enemies' shield
Span text_span(Table table, int column_x, int column_width, int icon_room, float scale) noexcept {
    // A column at 100, 150 wide, with a platoon room of 18 and a gap of 12, gives 120 pixels of
    // text, from 118 for the allies and from 100 for the enemies. The width stops at 0 in a column
    // too narrow for both.
    return {table == Table::allies ? column_x + icon_room : column_x,
            std::max(column_width - icon_room - column_gap(scale), 0)};
}

} // namespace

Span nickname_text_span(Table table, int column_x, int column_width, bool has_platoon, float scale) noexcept {
    return text_span(table, column_x, column_width, has_platoon ? platoon_room(scale) : 0, scale);
}

Span tank_text_span(Table table, int column_x, int column_width, bool has_gun_marks, float scale) noexcept {
    return text_span(table, column_x, column_width, has_gun_marks ? gunmark_room(scale) : 0, scale);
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
        // The bars follow the text but end 2 pixels before the column's end, and never start left
        // of the column. In a column at 100, 120 wide, text of 60 puts them at 164; text of 120
        // would give 224 and is held at 200.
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
        // A stored enemies x is a right edge, so the width is taken off. x and y fall back to
        // their defaults independently.
        x = stored.x ? *stored.x - width : work_area.right - width - margin;
    }
    const int y = stored.y.value_or(work_area.top + top_offset);
    return {kept_inside(x, width, work_area.left, work_area.right),
            kept_inside(y, height, work_area.top, work_area.bottom)};
}

std::optional<Point> stored_anchor_point(Table table, const StoredPoint& stored) noexcept {
    if (!stored.x || !stored.y) {
        return std::nullopt;
    }
    return Point{table == Table::allies ? *stored.x : *stored.x - 1, *stored.y};
}

namespace {

// Fit factors are whole hundredths, so that a factor found once is found again the same.
float hundredths_below(float factor) noexcept {
    // The small addend absorbs float error: a product of 28.99999 still counts as 29 rather than
    // dropping to 28.
    return std::floor(factor * 100.0F + 1e-3F) / 100.0F;
}

} // namespace

PairFit fitted_pair(const LaidOut& allies, const LaidOut& enemies, PairFit current, float lowest) noexcept {
    const Rect& a = allies.window;
    const Rect& e = enemies.window;
    // From the allies' left edge to the enemies' right edge, the two edges that stay put when the
    // tables are resized.
    const float room = static_cast<float>(e.right - a.left);
    // the allies grow to the right and the enemies to the left: the other way round they never meet
    if (room <= 0.0F) {
        return {};
    }
    // whether they share rows of the screen is judged at full size, or a table that shrinks out of
    // the other's way would be given its size back, and shrink again
    const auto full = [](int length, float fit) {
        // Undoes the fit a table was laid out with; the lower bound prevents a division by zero.
        return static_cast<float>(length) / std::max(fit, 0.01F);
    };
    const float a_top = static_cast<float>(a.top);
    const float e_top = static_cast<float>(e.top);
    if (a_top >= e_top + full(e.height(), enemies.fit) || e_top >= a_top + full(a.height(), allies.fit)) {
        return {};
    }
    const float floor = std::min(lowest, 1.0F);
    const float needed = full(a.width(), allies.fit) + full(e.width(), enemies.fit);
    // Two full widths of 900 in a room of 1500 give 0.833, cut to 0.83. `floor` is at most 1, so
    // the clamp's bounds are in order.
    const float target = std::clamp(hundredths_below(room / needed), floor, 1.0F);
    const bool overlapping = a.right > e.left && a.top < e.bottom && e.top < a.bottom;
    if (overlapping) {
        // text does not shrink exactly with the scale: a step at least, until they are apart
        const float lower = std::max(std::min(target, hundredths_below(current.fit - 0.01F)), floor);
        // The new fit becomes the ceiling too, so the tables cannot grow back until the caller
        // raises it. If they still overlap at 0.83, the next call gives 0.82, down to `floor`,
        // where they stay even if overlapping.
        return {lower, lower};
    }
    constexpr float clear_step = 0.05F;
    const float larger = std::min(target, current.ceiling);
    // From a fit of 0.83 with a ceiling of 1, a target of 0.86 changes nothing, while 0.90 is
    // taken at once.
    return {larger >= current.fit + clear_step ? larger : current.fit, current.ceiling};
}

int author_mark_room(float scale) noexcept {
    return scaled(scale, 12) + scaled(scale, 4);
}

std::array<Point, 10> author_mark_points(int text_x, int text_y, float scale) noexcept {
    // The outer radius is half of the 12 pixels that author_mark_room reserves for the glyph.
    const float outer = 6.0F * scale;
    const float inner = outer * 0.42F;
    const float centre_x = static_cast<float>(text_x) + outer;
    const float centre_y = static_cast<float>(text_y + scaled(scale, 10));
    std::array<Point, 10> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // from the top point, clockwise on the screen (y grows downward)
        const float angle = -1.5707964F + static_cast<float>(i) * 0.62831855F;
        // Even points are the tips and odd ones the notches, 36 degrees apart. At scale 1 with the
        // text at 0,0 the centre is 6,10, the first tip 6,4 and the next notch 7,8.
        const float radius = i % 2 == 0 ? outer : inner;
        points[i] = {static_cast<int>(std::lroundf(centre_x + radius * std::cos(angle))),
                     static_cast<int>(std::lroundf(centre_y + radius * std::sin(angle)))};
    }
    return points;
}

int corner_radius(float scale) noexcept {
    // The bounds are in final pixels and do not scale: 0.25 gives 3 and is raised to 4.
    return std::clamp(static_cast<int>(std::lroundf(scale * 12.0F)), 4, 64);
}

} // namespace kestrova::overlay
