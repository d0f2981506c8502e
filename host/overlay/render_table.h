#pragma once

#include <windows.h>

#include "overlay/overlay_display.h"
#include "overlay/table_layout.h"

namespace kestrova::overlay {

// What one paint reads; nothing in it changes while it paints.
struct PaintInput {
    const OverlayDisplay& display;
    HFONT title_font = nullptr;
    HFONT body_font = nullptr;
    // the draw scale: the player's size times the window's DPI over 96 times the windows' fit
    float scale = 1.0F;
    int work_area_width = 0;  // the widest a table may grow
    int work_area_height = 0; // the tallest: rows beyond it are left out
};

// What one paint drew: the bottom of its content and its column widths, which the window fits
// itself to, which icons it drew, whether a row showed statistics in the player's tank, and where
// its rainbow cells are (they animate, so that part of the window wants a repaint on every watcher
// cycle).
struct DrawnTable {
    int content_bottom = 0;
    ColumnWidths widths{};
    bool squad_icon = false;
    bool gunmark_icon = false;
    bool tank_statistics = false;
    bool player_rows = false; // at least one player's row, not only a status line
    Rect animated_area;       // empty without a rainbow cell
};

// Paints one window's table off-screen and copies it to `dc` in one BitBlt.
DrawnTable render_table(const PaintInput& input, Table table, HDC dc, const RECT& client);

} // namespace kestrova::overlay
