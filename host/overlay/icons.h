#pragma once

// The platoon and gun-mark pictures: PNG resources of the executable, decoded once with GDI+ on
// the first paint that needs one and kept for the life of the process. Only the overlay thread
// that is painting uses them, so they take no lock.

#include <windows.h>

namespace kestrova::overlay {

// Opaque GDI+ image; drawn only through draw_icon.
using IconImage = void*;

// Starts GDI+ and loads every slot still empty; cheap once all six are loaded.
void ensure_icons();

// The picture for platoon number 1..3, or null.
IconImage platoon_icon(int number);
// The picture for gun marks (3 and more share the three-bar picture), or null.
IconImage gunmark_icon(int gun_marks);

// Draws `image` scaled into the rectangle with high-quality bicubic interpolation.
bool draw_icon(HDC dc, IconImage image, int x, int y, int width, int height);

} // namespace kestrova::overlay
