/*
 * Paints one team's table into an off-screen bitmap and copies it to the window in one step, so a
 * half-drawn table does not show. render_table takes a snapshot of the display, splits and sorts
 * the rows, picks the columns, formats the texts, measures them and only then draws, because each
 * step uses the result of the one before. The drawing helpers share a TablePaint with the finished
 * layout and a Canvas that wraps the memory DC. What was drawn, such as icons, the content's
 * bottom edge and the animated area, goes back to the caller in DrawnTable.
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

constexpr UINT left_line = DT_SINGLELINE;
constexpr UINT centred_line = DT_SINGLELINE | DT_CENTER;
constexpr UINT right_line = DT_SINGLELINE | DT_RIGHT;
constexpr UINT shortened_line = DT_SINGLELINE | DT_END_ELLIPSIS;

// Indexed by the numeric value of Column, as are the widths and positions, so the order here must
// follow that enum.
constexpr std::array<TextKey, column_count> header_keys{
    key::hdr_nick,       key::hdr_tank,         key::hdr_battles,      key::hdr_win_rate,
    key::hdr_avg_damage, key::hdr_tank_battles, key::hdr_tank_win_rate};

constexpr std::size_t at(Column column) noexcept {
    return static_cast<std::size_t>(column);
}

// One paint's drawing surface: the memory DC with the body font selected for measuring.
class Canvas {
public:
    // The DC and the font are borrowed and must outlive the canvas. The tick is fixed for the
    // whole paint, so every cell in the rainbow colour is resolved for the same moment.
    Canvas(HDC dc, HFONT body_font, std::uint32_t tick) : dc_(dc), body_font_(body_font), tick_(tick) {}

    // Measures in the body font, the one body() draws with; title text in another font would come
    // out wrong.
    [[nodiscard]] int text_width(std::wstring_view text) const {
        SIZE size{};
        const win32::SelectionGuard font(dc_, body_font_);
        ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    void cell(HFONT font, int x, int y, Colour colour, std::wstring_view text, int width, UINT format) const {
        const win32::SelectionGuard selected(dc_, font);
        // Tested on the colour as passed in, because resolve below turns the rainbow marker into
        // the colour to draw.
        if (colour == colours::rainbow) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
            // The full cell width is taken, since centred or right-aligned text can sit anywhere
            // in it; the height is that of the text. The area grows with each such cell.
            animated_ = united(animated_, {x, y, x + width, y + size.cy});
        }
        ::SetTextColor(dc_, resolve(colour, tick_));
        ::SetBkMode(dc_, TRANSPARENT);
        // The width cuts the text off, while the height of 1000 is only ample room: none of the
        // formats used here centres vertically, so the text stays at y.
        RECT rect{x, y, x + width, y + 1000};
        ::DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, format);
    }
    void body(int x, int y, Colour colour, std::wstring_view text, int width, UINT format) const {
        cell(body_font_, x, y, colour, text, width, format);
    }

    void fill(int x, int y, int width, int height, Colour colour) const {
        const win32::UniqueBrush brush(::CreateSolidBrush(colour));
        const RECT rect{x, y, x + width, y + height};
        ::FillRect(dc_, &rect, brush.get());
    }

    // LineTo leaves out its end point, so the line covers x1 up to but not including x2.
    void line(int x1, int y, int x2, Colour colour) const {
        const win32::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
        const win32::SelectionGuard selected(dc_, pen.get());
        ::MoveToEx(dc_, x1, y, nullptr);
        ::LineTo(dc_, x2, y);
    }

    [[nodiscard]] HDC dc() const noexcept { return dc_; }
    // where anything was drawn in the rainbow colour of this moment; empty when nothing was
    [[nodiscard]] const Rect& animated() const noexcept { return animated_; }

private:
    HDC dc_;
    HFONT body_font_;
    std::uint32_t tick_;
    // Mutable because the drawing methods are const, which lets TablePaint hold the canvas by
    // const reference.
    mutable Rect animated_;
};

// A row's finished cell texts, made once and used for both measuring and drawing, so the column
// widths fit exactly what is drawn.
struct RowTexts {
    std::wstring nickname;
    std::wstring tank;
    std::wstring battles;
    std::wstring win_rate;
    std::wstring avg_damage;
    std::wstring tank_battles;
    std::wstring tank_win_rate;
};

// The values fill RowTexts by position, so their order must follow its members; all are wide
// strings, and a swap would still compile.
RowTexts texts_of(const PlayerRow& row, int nick_length, bool tank_only) {
    return {nickname_cell(row, nick_length),
            tank_cell(row, tank_only),
            battles_cell(row),
            win_rate_cell(row),
            avg_damage_cell(row),
            tank_battles_cell(row),
            tank_win_rate_cell(row)};
}

// Each text cell as wide as it is drawn, icon and author mark included, so that only its own
// cut to a number of characters ever shortens it.
ColumnMeasures measure(const Canvas& canvas, const PlayerRows& rows, const std::vector<RowTexts>& texts,
                       const std::vector<std::optional<int>>& platoons, float scale) {
    ColumnMeasures measures;
    for (std::size_t i = 0; i < column_count; ++i) {
        measures.header[i] = canvas.text_width(tr(header_keys[i]));
    }
    // Starting from the header widths keeps each column at least as wide as its header, even when
    // there are no rows.
    measures.widest = measures.header;
    measures.averages_label = canvas.text_width(tr(key::averages_label));
    const auto widen = [&](Column column, int cell_width) {
        measures.widest[at(column)] = std::max(measures.widest[at(column)], cell_width);
    };
    // rows, texts and platoons run in parallel: index r must mean the same player in all three.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        widen(Column::nickname,
              nickname_cell_width(canvas.text_width(texts[r].nickname), platoons[r].has_value(), scale));
        // A row without a short tank name does not widen the column, whatever text its tank cell
        // holds.
        if (rows[r].tank_short) {
            widen(Column::tank, tank_cell_width(canvas.text_width(texts[r].tank),
                                                rows[r].gun_marks.value_or(0) > 0, scale));
        }
        widen(Column::battles, canvas.text_width(texts[r].battles));
        widen(Column::win_rate, canvas.text_width(texts[r].win_rate));
        widen(Column::average_damage, canvas.text_width(texts[r].avg_damage));
        widen(Column::tank_battles, canvas.text_width(texts[r].tank_battles));
        widen(Column::tank_win_rate, canvas.text_width(texts[r].tank_win_rate));
    }
    return measures;
}

// Everything one paint of one table needs, computed once.
struct TablePaint {
    // A reference to the caller's result, so the helpers can set its flags although they take the
    // TablePaint as const.
    DrawnTable& drawn;
    const Canvas& canvas;
    Table table;
    float scale;
    ColumnSet shown;
    bool tank_only;
    ColumnWidths widths;
    // The left edge of each column, indexed like widths.
    ColumnWidths x;

    [[nodiscard]] int s(int n) const noexcept { return scaled(scale, n); }
    [[nodiscard]] bool has(Column column) const noexcept { return shows(shown, column); }
};

// Draws the name and, for a platoon member, the numbered icon. The same column position and width
// go into both the text span and the icon rectangle, so the two must be changed together.
void draw_nickname(const TablePaint& p, const PlayerRow& row, const std::wstring& text,
                   std::optional<int> platoon, int y) {
    const int column_x = p.x[at(Column::nickname)];
    const int width = p.widths[at(Column::nickname)];
    const Span span = nickname_text_span(p.table, column_x, width, platoon.has_value(), p.scale);
    p.canvas.body(span.x, y, nickname_color(row, text, highlight_nickname()), text, span.width,
                  shortened_line);
    if (!platoon) {
        return;
    }
    // Asked for only once a row needs an icon, so a table without platoons or gun marks does not
    // touch the icons here.
    ensure_icons();
    const Rect icon = platoon_icon_rect(p.table, column_x, width, y, p.scale);
    // When the icon cannot be drawn, a plain block of the same size marks the platoon, and
    // squad_icon stays as it was.
    if (draw_icon(p.canvas.dc(), platoon_icon(*platoon), icon.left, icon.top, icon.width(), icon.height())) {
        p.drawn.squad_icon = true;
    } else {
        p.canvas.fill(icon.left, icon.top, icon.width(), icon.height(), colours::platoon_fallback);
    }
}

void draw_tank(const TablePaint& p, const PlayerRow& row, const std::wstring& text, int y) {
    // Limited to 3 while still unsigned: a value such as 4294967295 becomes 3, where casting first
    // would make it negative. No value counts as 0 marks.
    const int marks = static_cast<int>(std::min<std::uint32_t>(row.gun_marks.value_or(0), 3));
    const int column_x = p.x[at(Column::tank)];
    const int width = p.widths[at(Column::tank)];
    const Span span = tank_text_span(p.table, column_x, width, marks > 0, p.scale);
    p.canvas.body(span.x, y, tank_color(row, p.tank_only, highlight_nickname()), text, span.width,
                  shortened_line);
    if (marks == 0) {
        return;
    }
    ensure_icons();
    // The position takes the measured width of the text, so it has to be the same text that was
    // drawn above.
    const Rect icon = gunmark_icon_rect(p.table, column_x, width, p.canvas.text_width(text), y, p.scale);
    // Unlike the platoon icon this one has no substitute: if it cannot be drawn, its place stays
    // empty and the flag is not set.
    if (draw_icon(p.canvas.dc(), gunmark_icon(marks), icon.left, icon.top, icon.width(), icon.height())) {
        p.drawn.gunmark_icon = true;
    }
}

// Hidden columns are skipped here, so callers pass each number column without checking it first.
void draw_number(const TablePaint& p, Column column, int y, Colour colour, std::wstring_view text) {
    if (p.has(column)) {
        p.canvas.body(p.x[at(column)], y, colour, text, p.widths[at(column)], centred_line);
    }
}

void draw_row(const TablePaint& p, const PlayerRow& row, const RowTexts& texts, std::optional<int> platoon,
              int y) {
    if (p.has(Column::nickname)) {
        draw_nickname(p, row, texts.nickname, platoon, y);
    }
    if (p.has(Column::tank)) {
        draw_tank(p, row, texts.tank, y);
    }
    draw_number(p, Column::battles, y, battles_color(row.battles), texts.battles);
    draw_number(p, Column::win_rate, y, win_rate_color(row.win_rate), texts.win_rate);
    draw_number(p, Column::average_damage, y, avg_damage_color(row.avg_damage), texts.avg_damage);
    // the same scales as the career figures; grey until the second pass has answered
    if (row.tank_battles && p.has(Column::tank_battles)) {
        // Set as soon as one drawn row has tank battles while that column is shown; with the
        // column hidden it stays false.
        p.drawn.tank_statistics = true;
    }
    draw_number(p, Column::tank_battles, y,
                row.tank_battles ? battles_color(row.tank_battles) : colours::missing_grey,
                texts.tank_battles);
    draw_number(p, Column::tank_win_rate, y,
                row.tank_win_rate ? win_rate_color(row.tank_win_rate) : colours::missing_grey,
                texts.tank_win_rate);
}

// Draws the separator and the averages line and returns the y below them. In unscaled units the
// separator lies 4 below the y passed in, the text 8 below and the returned y 28 below.
int draw_averages(const TablePaint& p, const PlayerRows& rows, int y, int client_width) {
    p.canvas.line(p.s(10), y + p.s(4), client_width - p.s(10), colours::separator);
    y += p.s(8);
    const Averages averages = compute_averages(rows);
    const AveragesCells cells = averages_cells(averages);
    const std::wstring& label = tr(key::averages_label);
    if (p.table == Table::enemies) {
        p.canvas.body(p.s(10), y, colours::header_grey, label, client_width - p.s(20), right_line);
    } else {
        // On the allies' side the label goes into the first column shown. The loop stops there
        // even if that column has no width, so the label does not slip into a later one. The
        // enemies' label is right-aligned across the window instead.
        for (std::size_t i = 0; i < column_count; ++i) {
            if (p.has(static_cast<Column>(i))) {
                if (p.widths[i] > 0) {
                    p.canvas.body(p.x[i], y, colours::header_grey, label, p.widths[i], left_line);
                }
                break;
            }
        }
    }
    // A missing mean is grey whatever its colour scale says. The colour argument is worked out
    // before the call, so the scale functions must accept an empty value.
    const auto coloured = [](const std::optional<double>& mean, Colour colour) {
        return mean ? colour : colours::missing_grey;
    };
    const auto as_count = [](const std::optional<double>& mean) {
        // The count scale takes whole numbers, so the mean is rounded first: 1234.5 is coloured as
        // 1235, where cutting the fraction off would give 1234.
        return mean ? std::optional(low_32_bits(std::round(*mean))) : std::nullopt;
    };
    draw_number(p, Column::battles, y, coloured(averages.battles, battles_color(as_count(averages.battles))),
                cells.battles);
    const auto as_float = [](const std::optional<double>& mean) {
        return mean ? std::optional(static_cast<float>(*mean)) : std::nullopt;
    };
    draw_number(p, Column::win_rate, y,
                coloured(averages.win_rate, win_rate_color(as_float(averages.win_rate))), cells.win_rate);
    draw_number(p, Column::tank_battles, y,
                coloured(averages.tank_battles, battles_color(as_count(averages.tank_battles))),
                cells.tank_battles);
    draw_number(p, Column::tank_win_rate, y,
                coloured(averages.tank_win_rate, win_rate_color(as_float(averages.tank_win_rate))),
                cells.tank_win_rate);
    draw_number(p, Column::average_damage, y,
                coloured(averages.avg_damage, avg_damage_color(as_float(averages.avg_damage))),
                cells.avg_damage);
    return y + p.s(20);
}

// Tells how many players did not fit, aligned to the same side as the table's title.
void draw_left_out(const TablePaint& p, std::size_t count, int y, int client_width) {
    p.canvas.body(p.s(10), y, colours::header_grey, left_out_cell(count), client_width - p.s(20),
                  p.table == Table::allies ? left_line : right_line);
}

} // namespace

DrawnTable render_table(const PaintInput& input, Table table, HDC dc, const RECT& client) {
    DrawnTable drawn;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const win32::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    // The bitmap is made from the window's DC because a fresh memory DC is monochrome. A size of
    // at least 1 keeps an empty client area from yielding a monochrome bitmap.
    const win32::UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1)));
    if (!memory || !bitmap) {
        // Nothing has been painted at this point, and the caller gets a result with its default
        // values.
        return drawn;
    }
    // Declared after the DC and the bitmap, so it is destroyed before them: the bitmap has to
    // leave the DC before it can be deleted.
    const win32::SelectionGuard selected(memory.get(), bitmap.get());
    const Canvas canvas(memory.get(), input.body_font, ::GetTickCount());
    canvas.fill(0, 0, width, height, colours::background);

    const float scale = input.scale;
    const auto s = [scale](int n) {
        return scaled(scale, n);
    };
    canvas.cell(input.title_font, s(10), s(6), colours::white,
                tr(table == Table::allies ? key::allies_title : key::enemies_title), width - s(20),
                table == Table::allies ? left_line : right_line);

    // Rows and status message are taken together once, so the rest of the paint works on one state
    // even if the display's rows are replaced meanwhile.
    RowsSnapshot snapshot = input.display.snapshot();
    Teams teams = split_teams(snapshot.rows);
    sort_rows(teams.allies, input.display.sort_mode);
    sort_rows(teams.enemies, input.display.sort_mode);
    // References into teams, not copies, so teams must stay unchanged from here to the end of the
    // paint.
    const PlayerRows& rows = table == Table::allies ? teams.allies : teams.enemies;
    const PlayerRows& other = table == Table::allies ? teams.enemies : teams.allies;
    // Chosen from this table's own rows, so with the same settings the two windows can show
    // different columns.
    const ShownColumns shown = choose_columns(rows, input.display.columns, input.display.smart_display);

    std::vector<RowTexts> texts;
    texts.reserve(rows.size());
    for (const PlayerRow& row : rows) {
        // Needs the column choice first, because tank_only changes what the tank cell says.
        texts.push_back(texts_of(row, input.display.nick_length, shown.tank_only));
    }
    // Must come after the sorting, since the result is matched to the rows by index.
    std::vector<std::optional<int>> platoons = number_platoons(rows);
    if (!shows(shown.columns, Column::nickname)) {
        platoons.assign(rows.size(), std::nullopt); // the shield goes with the nickname
    }
    // The widths settle the layout, so nothing that affects a text or an icon may change after
    // this line.
    const ColumnWidths widths = column_widths(measure(canvas, rows, texts, platoons, scale), shown.columns,
                                              scale, input.display.nick_length, input.work_area_width);
    const TablePaint paint{drawn,         canvas,          table,  scale,
                           shown.columns, shown.tank_only, widths, column_positions(widths, table, scale)};

    const int first_line = first_line_y(scale);
    int y = first_line;
    const auto status_line = [&](std::wstring_view message) {
        canvas.body(s(10), first_line + s(10),
                    status_color(message, {tr(key::fetch_failed), tr(key::app_id_refused_status)}), message,
                    width - s(20), centred_line);
        // Moves the bottom edge below the message, so content_bottom covers it. For a side that is
        // merely empty, y stays at the first line.
        y = first_line + s(40);
    };
    // A status message takes the place of the table even when the snapshot also holds rows.
    if (!snapshot.status_message.empty()) {
        status_line(snapshot.status_message);
    } else if (rows.empty() && !other.empty()) {
        // the other window has the battle's players; this side is just empty
    } else if (rows.empty()) {
        // Reached only when neither side has players: during a battle that is shown as a failed
        // fetch, otherwise as not being in a battle.
        status_line(input.display.battle_on() ? tr(key::fetch_failed) : tr(key::not_in_battle));
    } else {
        for (std::size_t i = 0; i < column_count; ++i) {
            if (shows(shown.columns, static_cast<Column>(i))) {
                // Headers are aligned as their cells are: names and tanks to the left, numbers
                // centred.
                const bool text_column = i == at(Column::nickname) || i == at(Column::tank);
                canvas.body(paint.x[i], y, colours::header_grey, tr(header_keys[i]), widths[i],
                            text_column ? left_line : centred_line);
            }
        }
        y = rows_top(scale);
        // a table taller than the screen keeps its averages row and says what it leaves out
        const RowsShown drawn_rows = rows_shown(rows.size(), input.work_area_height, scale);
        // Stays false for a status line, for an empty side and when the height leaves room for no
        // player at all.
        drawn.player_rows = drawn_rows.players > 0;
        for (std::size_t r = 0; r < drawn_rows.players; ++r) {
            draw_row(paint, rows[r], texts[r], platoons[r], y);
            y += row_height(scale);
        }
        if (drawn_rows.left_out > 0) {
            draw_left_out(paint, drawn_rows.left_out, y, width);
            y += row_height(scale);
        }
        // Gets all rows, so the averages also count the players left out above.
        y = draw_averages(paint, rows, y, width);
    }

    ::BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    // This is where the content ends, not the window: it can lie above or below the client area's
    // lower edge.
    drawn.content_bottom = y;
    drawn.widths = widths;
    drawn.animated_area = canvas.animated();
    return drawn;
}

} // namespace kestrova::overlay
