#pragma once

#include <functional>

#include "overlay/overlay_display.h"

namespace kestrova::overlay {

// Keeps the rows in step with the players file while the battle is on (every 150 ms) and empties
// them once it is off (within 250 ms). After every cycle that changed the rows it sets dirty and
// calls `request_repaint`. Returns when the display's stop flag is set.
void players_watcher(OverlayDisplay& display, const std::function<void()>& request_repaint);

} // namespace kestrova::overlay
