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

// The smallest rectangle holding both; an empty one adds nothing.
Rect united(const Rect& a, const Rect& b) noexcept;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// n pixels at `scale`, rounded half away from zero.
int scaled(float scale, int n) noexcept;

// The scale a table is drawn at: the player's size, times the window's dots per inch over 96 (so
// that a 150 % screen shows the table as large as a 100 % one), times the factor that keeps the
// two windows apart. Every scaled metric below takes this scale.
float draw_scale(float player_scale, int dpi, float fit) noexcept;

struct FontHeights {
    int title = 0;
    int body = 0;
};
// Negative (character) heights; never 0, which would mean "the default size".
FontHeights font_heights(float scale) noexcept;

// Vertical rhythm of a table.
int first_line_y(float scale) noexcept; // below the title
int rows_top(float scale) noexcept;     // below the header line
int row_height(float scale) noexcept;

// How many rows a table draws when its window may be at most `max_height` tall: every player, or
// as many as fit with the last drawn row telling how many players are left out. The averages row
// always stays.
struct RowsShown {
    std::size_t players = 0;
    std::size_t left_out = 0; // when not 0, one more row says so
    friend bool operator==(const RowsShown&, const RowsShown&) = default;
};
RowsShown rows_shown(std::size_t players, int max_height, float scale) noexcept;

using ColumnWidths = std::array<int, column_count>;

struct ColumnMeasures {
    ColumnWidths widest{}; // the widest of the header and every cell text, per column
    ColumnWidths header{};
    int averages_label = 0;
};

// The width a nickname or tank cell needs: its text and the room of the icon drawn beside it, so
// that the cell's own cut is the only one.
int nickname_cell_width(int text_width, bool has_platoon, float scale) noexcept;
int tank_cell_width(int text_width, bool has_gun_marks, float scale) noexcept;

// The free space at the end of every column.
int column_gap(float scale) noexcept;

// Widths with the gap, each within its column's limits and at least its header; hidden columns
// are 0. When the table is wider than the work area only the nickname column gives way.
ColumnWidths column_widths(const ColumnMeasures& measures, const ColumnSet& shown, float scale,
                           int nick_length, int work_area_width) noexcept;

// The left edge of every column; the enemies table runs from the last column to nickname.
ColumnWidths column_positions(const ColumnWidths& widths, Table table, float scale) noexcept;

// The width of the window that fits a table of these columns.
int fitted_width(const ColumnWidths& widths, float scale) noexcept;

// The window that fits a table drawn down to `content_bottom`: the allies window keeps its left
// edge, the enemies window its right edge, and both stay inside the work area of their monitor.
Rect fitted_window(Table table, int content_bottom, const ColumnWidths& widths, float scale,
                   const Rect& window, const Rect& work_area) noexcept;

// Where the text of a nickname or tank cell goes once its icon has taken its room and the column
// its gap: after the icon in the allies table, before it (the icon at the column's right end) for
// the enemies' nickname.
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

// The author's mark is drawn, not written: no font of every system has a star (Windows finds one
// by font linking, Wine's fallback fonts have none). It takes the room of its glyph and the space
// after it at the start of the text; its ten corners are those of a five-pointed star in that room.
int author_mark_room(float scale) noexcept;
std::array<Point, 10> author_mark_points(int text_x, int text_y, float scale) noexcept;

// The draw-scale factor that keeps the two windows side by side without overlap, judged from their
// rectangles as both were last laid out at `current.fit`. Windows above one another, or apart,
// get the full size back. An overlap lowers the factor (never below `lowest`) and caps it there
// until the caller resets the cap (new rows, a new place); below the cap it grows again only by a
// clear step. So the two tables settle instead of flickering between two sizes.
struct LaidOut {
    Rect window;
    float fit = 1.0F;
};
struct PairFit {
    float fit = 1.0F;
    float ceiling = 1.0F;
    friend bool operator==(const PairFit&, const PairFit&) = default;
};
PairFit fitted_pair(const LaidOut& allies, const LaidOut& enemies, PairFit current, float lowest) noexcept;

// Where a window first appears: the stored anchor (left edge for the allies, right edge for the
// enemies) or a default near the work area's corner, pulled back inside the work area. The work
// area is that of the monitor the stored point lies on.
struct StoredPoint {
    std::optional<int> x;
    std::optional<int> y;
};
Point initial_position(Table table, const StoredPoint& stored, int width, int height,
                       const Rect& work_area) noexcept;
// The screen point that picks the monitor of a stored place; nothing when the place is not stored.
// The enemies' right edge is the first pixel past the window, so the point is the one before it.
std::optional<Point> stored_anchor_point(Table table, const StoredPoint& stored) noexcept;

// The window region's corner radius at a draw scale.
int corner_radius(float scale) noexcept;

} // namespace kestrova::overlay
