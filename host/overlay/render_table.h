#pragma once

#include <windows.h>

#include "overlay/table_layout.h"

namespace kestrova::overlay {

class OverlayApp;

// Paints one window's table off-screen, copies it to `dc` in one BitBlt, and resizes the window
// to what it drew (the enemies window keeps its right edge).
void render_table(OverlayApp& app, HWND window, Table table, HDC dc, const RECT& client);

} // namespace kestrova::overlay
