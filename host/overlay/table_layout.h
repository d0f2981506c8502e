#pragma once

// The geometry of a table, as arithmetic over measured text widths: scaled metrics, column widths
// with their limits, column places (mirrored for the enemies), the window's size and place, and
// the rounded-corner radius. The painter measures text and draws; every number comes from here.

#include <array>
#include <optional>

#include "overlay/table_model.h"

namespace kestrova::overlay {

enum class Table { allies = 1, enemies = 2 };

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] int width() const noexcept { return right - left; }
    [[nodiscard]] int height() const noexcept { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// n pixels at `scale`, rounded half away from zero.
int scaled(float scale, int n) noexcept;

struct FontHeights {
    int title = 0;
    int body = 0;
};
// Negative (character) heights; never 0, which would mean "the default size".
FontHeights font_heights(float scale) noexcept;

// Vertical rhythm of a table.
int first_line_y(float scale) noexcept; // below the title
int row_height(float scale) noexcept;

using ColumnWidths = std::array<int, column_count>;

struct ColumnMeasures {
    ColumnWidths widest{}; // the widest of the header and every cell text, per column
    ColumnWidths header{};
    int averages_label = 0;
};

// Widths with the gap, each within its column's limits and at least its header; hidden columns
// are 0. When the table is wider than the work area only the nickname column gives way.
ColumnWidths column_widths(const ColumnMeasures& measures, const ColumnSet& shown, float scale,
                           int nick_length, int work_area_width) noexcept;

// The left edge of every column; the enemies table runs from the last column to nickname.
ColumnWidths column_positions(const ColumnWidths& widths, Table table, float scale) noexcept;

// The window that fits a table drawn down to `content_bottom`: the allies window keeps its left
// edge, the enemies window its right edge, and both stay inside the work area.
Rect fitted_window(Table table, int content_bottom, const ColumnWidths& widths, float scale,
                   const Rect& window, const Rect& work_area) noexcept;

// Where the text of a nickname or tank cell goes once its icon has taken its room: after the icon
// in the allies table, before it (the icon at the column's right end) for the enemies' nickname.
struct Span {
    int x = 0;
    int width = 0;
    friend bool operator==(const Span&, const Span&) = default;
};
Span nickname_text_span(Table table, int column_x, int column_width, bool has_platoon, float scale) noexcept;
Span tank_text_span(Table table, int column_x, int column_width, bool has_gun_marks, float scale) noexcept;

// The platoon shield beside the nickname, and the gun-mark bars beside the tank name (in the
// enemies table right after the drawn text, but inside the column).
Rect platoon_icon_rect(Table table, int column_x, int column_width, int row_y, float scale) noexcept;
Rect gunmark_icon_rect(Table table, int column_x, int column_width, int text_width, int row_y,
                       float scale) noexcept;

// Where a window first appears: the stored anchor (left edge for the allies, right edge for the
// enemies) or a default near the work area's corner, pulled back inside the work area.
struct StoredPoint {
    std::optional<int> x;
    std::optional<int> y;
};
Point initial_position(Table table, const StoredPoint& stored, int width, int height,
                       const Rect& work_area) noexcept;

// The window region's corner radius for a scale and the DC's horizontal dots per inch.
int corner_radius(float scale, int dpi_x) noexcept;

} // namespace kestrova::overlay
