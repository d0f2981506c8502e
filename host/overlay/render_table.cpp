/*
 * Paints one table, allies or enemies, into a memory bitmap and copies the finished picture to the
 * window's DC, so a half-drawn table is never visible. A snapshot of the rows is split by team,
 * sorted and turned into cell texts first; those texts are then measured, the measurements give
 * the column widths and positions, and drawing uses the same texts. That order matters, because
 * placement depends on widths taken with the body font. All drawing goes through one canvas, which
 * also gathers the area of the rainbow cells. Facts the window needs afterwards, such as the
 * content's bottom and the icons drawn, are collected in the returned result along the way.
 */
#include "overlay/render_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "l10n/localization.h"
#include "overlay/battle_state.h"
#include "overlay/cell_text.h"
#include "overlay/colors.h"
#include "overlay/icons.h"
#include "win32/handles.h"

namespace kestrova::overlay {
namespace {

// Left alignment is the absence of DT_CENTER and DT_RIGHT, as DT_LEFT is 0.
constexpr UINT left_line = DT_SINGLELINE;
constexpr UINT centred_line = DT_SINGLELINE | DT_CENTER;
constexpr UINT right_line = DT_SINGLELINE | DT_RIGHT;

// One paint's drawing surface: the memory DC with the body font selected for measuring.
class Canvas {
public:
    // The tick is fixed for the whole paint, so rainbow cells resolve their colour from the same
    // moment.
    Canvas(HDC dc, HFONT body_font, float scale, std::uint32_t tick)
        : dc_(dc), body_font_(body_font), scale_(scale), tick_(tick) {}

    // in the body font, the author's mark as wide as it is drawn
    [[nodiscard]] int text_width(std::wstring_view text) const {
        // The prefix is drawn as a shape and not as characters, so its room replaces the width of
        // its glyphs. text_cell makes the same substitution; the two must agree, or a measured
        // column would not fit its text.
        if (text.starts_with(author_prefix)) {
            return author_mark_room(scale_) + font_width(text.substr(author_prefix.size()));
        }
        return font_width(text);
    }

    // A nickname or tank cell: the author's mark drawn when the text starts with it, the rest cut
    // once to the width; gives the drawn width.
    int text_cell(int x, int y, Colour colour, std::wstring_view text, int width) const {
        // The marks take their room first and the name gets the rest: in a width of 120 with an
        // author mark of 14 and a met-before mark of 10, the name is cut to 96.
        int mark_room = 0;
        if (text.starts_with(author_prefix)) {
            mark(x, y, colour);
            mark_room = author_mark_room(scale_);
            text.remove_prefix(author_prefix.size());
        }
        // the met-before mark stays whole: only the name before it is cut
        const MarkedText marked = split_met_before(text);
        const int met_room = marked.mark.empty() ? 0 : font_width(marked.mark);
        std::wstring shown = fitted_text(marked.text, width - mark_room - met_room,
                                         [this](std::wstring_view part) { return font_width(part); });
        shown += marked.mark;
        // The start moves right by the mark's room and the width shrinks by as much, so the right
        // edge stays at x + width.
        body(x + mark_room, y, colour, shown, width - mark_room, left_line);
        // draw_tank places the gun mark icon by this width, so it counts what was really drawn
        // after the cut, not the column's width.
        return mark_room + font_width(shown);
    }

    // Draws one line of text in any font and leaves the DC's former font selected again. The text
    // colour and background mode are not restored; each call sets both before drawing.
    void cell(HFONT font, int x, int y, Colour colour, std::wstring_view text, int width, UINT format) const {
        const win32::SelectionGuard selected(dc_, font);
        if (colour == colours::rainbow) {
            // Measured for the height alone. The area recorded spans the full cell width, since
            // centred or right-aligned text may lie anywhere in it.
            SIZE size{};
            ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
            animated_ = united(animated_, {x, y, x + width, y + size.cy});
        }
        ::SetTextColor(dc_, resolve(colour, tick_));
        ::SetBkMode(dc_, TRANSPARENT);
        // DrawTextW clips to this rectangle; the generous height leaves the width as the limit
        // that cuts text.
        RECT rect{x, y, x + width, y + 1000};
        ::DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, format);
    }
    void body(int x, int y, Colour colour, std::wstring_view text, int width, UINT format) const {
        cell(body_font_, x, y, colour, text, width, format);
    }

    void fill(int x, int y, int width, int height, Colour colour) const {
        const win32::UniqueBrush brush(::CreateSolidBrush(colour));
        // FillRect leaves out the right and bottom edges, so exactly width by height pixels are
        // painted.
        const RECT rect{x, y, x + width, y + height};
        ::FillRect(dc_, &rect, brush.get());
    }

    void line(int x1, int y, int x2, Colour colour) const {
        const win32::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
        // Declared after the pen so that it is destroyed first: a pen must be out of the DC before
        // it is deleted.
        const win32::SelectionGuard selected(dc_, pen.get());
        ::MoveToEx(dc_, x1, y, nullptr);
        ::LineTo(dc_, x2, y);
    }

    [[nodiscard]] HDC dc() const noexcept { return dc_; }
    // where anything was drawn in the rainbow colour of this moment; empty when nothing was
    [[nodiscard]] const Rect& animated() const noexcept { return animated_; }

private:
    [[nodiscard]] int font_width(std::wstring_view text) const {
        SIZE size{};
        // Selects the body font itself, so the result does not depend on what the DC holds at the
        // time.
        const win32::SelectionGuard font(dc_, body_font_);
        ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    void mark(int x, int y, Colour colour) const {
        const std::array<Point, 10> corners = author_mark_points(x, y, scale_);
        std::array<POINT, 10> points{};
        // Starts as an empty rectangle at the first corner; the loop visits that corner too and
        // gives it its pixel.
        Rect bounds{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            points[i] = {corners[i].x, corners[i].y};
            // The right and bottom edges are exclusive while the outline covers the corner pixels,
            // hence the 1: a corner at x = 20 needs a right edge of 21.
            bounds = {std::min(bounds.left, corners[i].x), std::min(bounds.top, corners[i].y),
                      std::max(bounds.right, corners[i].x + 1), std::max(bounds.bottom, corners[i].y + 1)};
        }
        if (colour == colours::rainbow) {
            animated_ = united(animated_, bounds);
        }
        const Colour drawn = resolve(colour, tick_);
        const win32::UniqueBrush brush(::CreateSolidBrush(drawn));
        const win32::UniquePen pen(::CreatePen(PS_SOLID, 1, drawn));
        // Both guards come after the brush and pen they select, so the DC lets go of them before
        // they are deleted.
        const win32::SelectionGuard with_brush(dc_, brush.get());
        const win32::SelectionGuard with_pen(dc_, pen.get());
        ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
    }

    HDC dc_;
    HFONT body_font_;
    float scale_;
    std::uint32_t tick_;
    // Mutable because the drawing methods are const and the canvas is handed round by const
    // reference. It grows with each rainbow cell or mark, and render_table reads it after the last
    // drawing call.
    mutable Rect animated_;
};

using RowTexts = PerColumn<std::wstring>;

// Made once per row, so that measuring and drawing work on identical strings.
RowTexts texts_of(const PlayerRow& row, const CellOptions& options) {
    RowTexts texts;
    for (const ColumnSpec& spec : column_specs) {
        texts[spec.column] = cell_text(spec.column, row, options);
    }
    return texts;
}

// Each text cell as wide as it is drawn, icon and author mark included, so that only its own
// cut to a number of characters ever shortens it.
ColumnMeasures measure(const Canvas& canvas, const PlayerRows& rows, const std::vector<RowTexts>& texts,
                       const std::vector<std::optional<int>>& platoons, float scale) {
    // Measures the columns that are not shown as well; column_widths is given the shown set and
    // the limits separately.
    ColumnMeasures measures;
    for (const ColumnSpec& spec : column_specs) {
        measures.header[at(spec.column)] = canvas.text_width(tr(spec.header));
    }
    // Starting from the headers means a table without rows still has widths, and short cells never
    // bring a column below its header.
    measures.widest = measures.header;
    measures.averages_label = canvas.text_width(tr(key::averages_label));
    const auto widen = [&](Column column, int cell_width) {
        measures.widest[at(column)] = std::max(measures.widest[at(column)], cell_width);
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const ColumnSpec& spec : column_specs) {
            const int text_width = canvas.text_width(texts[r][spec.column]);
            switch (spec.text) {
            case CellFormat::nickname:
                widen(spec.column, nickname_cell_width(text_width, platoons[r].has_value(), scale));
                break;
            case CellFormat::tank:
                // A row whose tank is unknown does not widen the column, whatever text stands in
                // its cell.
                if (rows[r].tank_short) {
                    widen(spec.column, tank_cell_width(text_width, rows[r].gun_marks.value_or(0) > 0, scale));
                }
                break;
            case CellFormat::count:
            case CellFormat::percent:
            case CellFormat::whole:
                widen(spec.column, text_width);
                break;
            }
        }
    }
    return measures;
}

// Everything one paint of one table needs, computed once.
struct TablePaint {
    // A reference, so the drawing functions can record what they drew although they take the paint
    // as const.
    DrawnTable& drawn;
    const Canvas& canvas;
    Table table;
    float scale;
    ColumnSet shown;
    bool tank_only;
    // Widths and left edges are both indexed by column and must come from the same calculation, as
    // column_positions derives the second from the first.
    ColumnWidths widths;
    ColumnWidths x;

    [[nodiscard]] int s(int n) const noexcept { return scaled(scale, n); }
    [[nodiscard]] bool has(Column column) const noexcept { return shows(shown, column); }
};

void draw_nickname(const TablePaint& p, const PlayerRow& row, const std::wstring& text,
                   std::optional<int> platoon, int y) {
    const int column_x = p.x[at(Column::nickname)];
    const int width = p.widths[at(Column::nickname)];
    // The span depends on whether there is a shield; measure passes the same condition to
    // nickname_cell_width, which keeps the room reserved and the room used in step.
    const Span span = nickname_text_span(p.table, column_x, width, platoon.has_value(), p.scale);
    p.canvas.text_cell(span.x, y, nickname_color(row, text, highlight_nickname()), text, span.width);
    if (!platoon) {
        return;
    }
    // Reached only by rows that need an icon.
    ensure_icons();
    const Rect icon = platoon_icon_rect(p.table, column_x, width, y, p.scale);
    if (draw_icon(p.canvas.dc(), platoon_icon(*platoon), icon.left, icon.top, icon.width(), icon.height())) {
        // Set for a real icon only. When it cannot be drawn, a plain filled block still shows that
        // the player is in a platoon, and the flag is left as it was.
        p.drawn.squad_icon = true;
    } else {
        p.canvas.fill(icon.left, icon.top, icon.width(), icon.height(), colours::platoon_fallback);
    }
}

void draw_tank(const TablePaint& p, const PlayerRow& row, const std::wstring& text, int y) {
    // The limit is applied before the conversion to int, so a huge unsigned value cannot turn
    // negative: absent gives 0, 2 stays 2, and 4294967295 gives 3.
    const int marks = static_cast<int>(std::min<std::uint32_t>(row.gun_marks.value_or(0), 3));
    const int column_x = p.x[at(Column::tank)];
    const int width = p.widths[at(Column::tank)];
    const Span span = tank_text_span(p.table, column_x, width, marks > 0, p.scale);
    // The text has to be drawn before the icon, whose place follows from the width returned here.
    const int text_width =
        p.canvas.text_cell(span.x, y, tank_color(row, p.tank_only, highlight_nickname()), text, span.width);
    if (marks == 0) {
        return;
    }
    ensure_icons();
    const Rect icon = gunmark_icon_rect(p.table, column_x, width, text_width, y, p.scale);
    // Unlike the platoon shield, an icon that cannot be drawn leaves nothing in its place.
    if (draw_icon(p.canvas.dc(), gunmark_icon(marks), icon.left, icon.top, icon.width(), icon.height())) {
        p.drawn.gunmark_icon = true;
    }
}

void draw_number(const TablePaint& p, Column column, int y, Colour colour, std::wstring_view text) {
    // draw_row has already skipped hidden columns, but draw_averages has not and relies on this
    // test.
    if (p.has(column)) {
        p.canvas.body(p.x[at(column)], y, colour, text, p.widths[at(column)], centred_line);
    }
}

void draw_row(const TablePaint& p, const PlayerRow& row, const RowTexts& texts, std::optional<int> platoon,
              int y) {
    // Tests presence, not amount: a row with 0 battles in the tank counts, provided the column is
    // shown.
    if (row.tank_battles && p.has(Column::tank_battles)) {
        p.drawn.tank_statistics = true;
    }
    for (const ColumnSpec& spec : column_specs) {
        if (!p.has(spec.column)) {
            continue;
        }
        const std::wstring& text = texts[spec.column];
        switch (spec.text) {
        case CellFormat::nickname:
            draw_nickname(p, row, text, platoon, y);
            break;
        case CellFormat::tank:
            draw_tank(p, row, text, y);
            break;
        case CellFormat::count:
        case CellFormat::percent:
        case CellFormat::whole:
            draw_number(p, spec.column, y, figure_colour(spec.column, row), text);
            break;
        }
    }
}

// In unscaled units from y = 200, the separator lies at 204 and the text at 208, and the returned
// bottom is 228.
int draw_averages(const TablePaint& p, const PlayerRows& rows, int y, int client_width) {
    p.canvas.line(p.s(10), y + p.s(4), client_width - p.s(10), colours::separator);
    y += p.s(8);
    const Averages averages = compute_averages(rows);
    const PerColumn<std::wstring> cells = averages_cells(averages);
    const std::wstring& label = tr(key::averages_label);
    // The enemies' label is right-aligned across the window, while the allies' label sits in the
    // first shown column and is limited to its width.
    if (p.table == Table::enemies) {
        p.canvas.body(p.s(10), y, colours::header_grey, label, client_width - p.s(20), right_line);
    } else {
        for (std::size_t i = 0; i < column_count; ++i) {
            if (p.has(static_cast<Column>(i))) {
                if (p.widths[i] > 0) {
                    p.canvas.body(p.x[i], y, colours::header_grey, label, p.widths[i], left_line);
                }
                // Ends the search at the first shown column even if its width is 0; the label is
                // then left out rather than moved to the next one.
                break;
            }
        }
    }
    for (const ColumnSpec& spec : column_specs) {
        if (spec.average != Average::none) {
            draw_number(p, spec.column, y, mean_colour(spec.column, averages[spec.column]),
                        cells[spec.column]);
        }
    }
    return y + p.s(20);
}

void draw_left_out(const TablePaint& p, std::size_t count, int y, int client_width) {
    p.canvas.body(p.s(10), y, colours::header_grey, left_out_cell(count), client_width - p.s(20),
                  p.table == Table::allies ? left_line : right_line);
}

// One table's rows in display order and what is drawn of them.
struct TableContent {
    // Rows, texts and platoons are parallel: index r means the same player in all three, so none
    // may be reordered or resized alone.
    PlayerRows rows;
    bool other_has_rows = false;
    std::wstring status_message;
    ShownColumns shown;
    std::vector<RowTexts> texts;
    std::vector<std::optional<int>> platoons;
};

TableContent table_content(const OverlayDisplay& display, Table table) {
    // One snapshot supplies both the rows and the status message, so the two are not read at
    // different moments.
    RowsSnapshot snapshot = display.snapshot();
    Teams teams = split_teams(snapshot.rows);
    TableContent content;
    content.rows = std::move(table == Table::allies ? teams.allies : teams.enemies);
    // Asks about the opposite team, which the move above has not touched.
    content.other_has_rows = !(table == Table::allies ? teams.enemies : teams.allies).empty();
    content.status_message = std::move(snapshot.status_message);
    // Sorting comes before the texts and platoon numbers are made, because both follow the order
    // of the rows.
    sort_rows(content.rows, display.sort_mode);
    content.shown = choose_columns(content.rows, display.columns, display.smart_display);
    const CellOptions options{display.nick_length, content.shown.tank_only, display.met_before};
    content.texts.reserve(content.rows.size());
    for (const PlayerRow& row : content.rows) {
        content.texts.push_back(texts_of(row, options));
    }
    content.platoons = number_platoons(content.rows);
    if (!shows(content.shown.columns, Column::nickname)) {
        // Cleared by value and not by size: one empty entry per row remains, as measure and
        // draw_players index this list by row.
        content.platoons.assign(content.rows.size(), std::nullopt); // the shield goes with the nickname
    }
    return content;
}

void draw_header_row(const TablePaint& p, int y) {
    for (const ColumnSpec& spec : column_specs) {
        if (p.has(spec.column)) {
            p.canvas.body(p.x[at(spec.column)], y, colours::header_grey, tr(spec.header),
                          p.widths[at(spec.column)], spec.is_text() ? left_line : centred_line);
        }
    }
}

// The header, as many rows as fit (a table taller than the screen keeps its averages row and says
// what it leaves out) and the averages; returns the bottom of what it drew.
int draw_players(const TablePaint& p, const TableContent& content, int y, int width, int work_area_height) {
    draw_header_row(p, y);
    // The rows start at a fixed place below the header, so the y passed in positions the header
    // alone.
    y = rows_top(p.scale);
    const RowsShown drawn_rows = rows_shown(content.rows.size(), work_area_height, p.scale);
    p.drawn.player_rows = drawn_rows.players > 0;
    for (std::size_t r = 0; r < drawn_rows.players; ++r) {
        draw_row(p, content.rows[r], content.texts[r], content.platoons[r], y);
        y += row_height(p.scale);
    }
    if (drawn_rows.left_out > 0) {
        // The notice takes the height of one row, which pushes the averages down by as much.
        draw_left_out(p, drawn_rows.left_out, y, width);
        y += row_height(p.scale);
    }
    // Gets the full list, so players left out for lack of height still count in the averages.
    return draw_averages(p, content.rows, y, width);
}

// "Win chance 57 %" for the allies, as the pipeline worked it out for the players file.
std::optional<std::wstring> allies_win_chance(const OverlayDisplay& display) {
    if (!display.allies_win_chance) {
        return std::nullopt;
    }
    // Rounded to a whole number with halves away from zero: 56.5 is shown as 57.
    return tr_filled(key::win_chance_header,
                     {{L"{p}", std::to_wstring(std::lround(*display.allies_win_chance))}});
}

} // namespace

DrawnTable render_table(const PaintInput& input, Table table, HDC dc, const RECT& client) {
    DrawnTable drawn;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const win32::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give
    // another one. The minimum of 1 keeps the size valid for an empty client area.
    const win32::UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1)));
    if (!memory || !bitmap) {
        // Nothing has been painted here, and the caller gets the defaults, with a content bottom
        // of 0.
        return drawn;
    }
    // Declared after the DC and the bitmap, so the bitmap is deselected before either is
    // destroyed.
    const win32::SelectionGuard selected(memory.get(), bitmap.get());
    const Canvas canvas(memory.get(), input.body_font, input.scale, ::GetTickCount());
    canvas.fill(0, 0, width, height, colours::background);

    const float scale = input.scale;
    const auto s = [scale](int n) {
        return scaled(scale, n);
    };
    const TableContent content = table_content(input.display, table);
    std::wstring title = tr(table == Table::allies ? key::allies_title : key::enemies_title);
    if (table == Table::allies && input.display.win_chance && !content.rows.empty()) {
        if (const auto chance = allies_win_chance(input.display)) {
            title += L"    " + *chance;
        }
    }
    canvas.cell(input.title_font, s(10), s(6), colours::white, title, width - s(20),
                table == Table::allies ? left_line : right_line);

    // Measured even when a status line will replace the rows, since the window fits itself to
    // these widths in either case.
    const ColumnWidths widths =
        column_widths(measure(canvas, content.rows, content.texts, content.platoons, scale),
                      content.shown.columns, scale, input.display.nick_length, input.work_area_width);
    // Holds references to the result and the canvas, so both must outlive it.
    const TablePaint paint{drawn,
                           canvas,
                           table,
                           scale,
                           content.shown.columns,
                           content.shown.tank_only,
                           widths,
                           column_positions(widths, table, scale)};

    const int first_line = first_line_y(scale);
    int y = first_line;
    // Draws a message in place of the table and sets the content's bottom to a fixed 40 units
    // below the first line, whatever the message.
    const auto status_line = [&](std::wstring_view message) {
        canvas.body(s(10), first_line + s(10),
                    status_color(message, {tr(key::fetch_failed), tr(key::app_id_refused_status),
                                           tr(key::service_unreachable_status)}),
                    message, width - s(20), centred_line);
        y = first_line + s(40);
    };
    // A status message wins over the rows: while one is set, no players are drawn even if there
    // are some.
    if (!content.status_message.empty()) {
        status_line(content.status_message);
    } else if (content.rows.empty() && content.other_has_rows) {
        // the other window has the battle's players; this side is just empty
    } else if (content.rows.empty()) {
        // No rows on either side: during a battle that is shown as a failed fetch, otherwise as
        // not being in a battle.
        status_line(input.display.battle_on() ? tr(key::fetch_failed) : tr(key::not_in_battle));
    } else {
        y = draw_players(paint, content, y, width, input.work_area_height);
        if (table == Table::allies && input.display.session_row && !input.display.session_line.empty()) {
            // in the width the window is given, which the columns decide
            const int line_width = fitted_width(widths, scale) - s(20);
            for (const std::wstring& line :
                 session_row_lines(input.display.session_line, line_width,
                                   [&canvas](std::wstring_view text) { return canvas.text_width(text); })) {
                canvas.body(s(10), y, colours::header_grey, line, line_width, left_line);
                y += s(20);
            }
        }
    }

    ::BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    // Taken after the session lines, so they are part of the height the window fits itself to.
    drawn.content_bottom = y;
    drawn.widths = widths;
    // The bitmap is copied to the origin without an offset, so this area holds in the window DC's
    // coordinates too.
    drawn.animated_area = canvas.animated();
    return drawn;
}

} // namespace kestrova::overlay
