#pragma once

#include <windows.h>

#include "overlay/table_layout.h"

namespace kestrova::overlay {

class OverlayApp;

// How a window's table is drawn this time: the draw scale (player's size, screen DPI, fit) and
// fonts made for that scale.
struct PaintLook {
    float scale = 1.0F;
    HFONT title_font = nullptr;
    HFONT body_font = nullptr;
};

// What a paint ended with: the window's new rectangle, and whether a rainbow cell is on screen
// (it animates, so the window wants a repaint on every watcher cycle).
struct PaintResult {
    Rect window;
    bool animated = false;
};

// Paints one window's table off-screen, copies it to `dc` in one BitBlt, and resizes the window
// to what it drew (the enemies window keeps its right edge), inside its monitor's work area.
PaintResult render_table(OverlayApp& app, HWND window, Table table, HDC dc, const RECT& client,
                         const PaintLook& look);

// A monitor's work area (the primary screen's size when it cannot be read).
Rect work_area_of(HMONITOR monitor);

} // namespace kestrova::overlay
