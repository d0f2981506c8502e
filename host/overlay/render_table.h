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
    float scale = 1.0F;
    int work_area_width = 0; // the widest a table may grow
};

// What one paint drew: the bottom of its content and its column widths, which the window fits
// itself to, which icons it drew, and whether a row showed statistics in the player's tank.
struct DrawnTable {
    int content_bottom = 0;
    ColumnWidths widths{};
    bool squad_icon = false;
    bool gunmark_icon = false;
    bool tank_statistics = false;
};

// Paints one window's table off-screen and copies it to `dc` in one BitBlt.
DrawnTable render_table(const PaintInput& input, Table table, HDC dc, const RECT& client);

} // namespace kestrova::overlay
