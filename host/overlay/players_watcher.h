#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "overlay/overlay_display.h"
#include "overlay/stop_signal.h"
#include "win32/file_system.h"

namespace kestrova::overlay {

// One watcher's memory of what the windows show: the in-battle state (it picks the status line of
// an empty table).
class PlayersWatch {
public:
    explicit PlayersWatch(OverlayDisplay& display);

    // Re-reads the players file while the battle is on (once it changed), empties the rows once it
    // is off. True when the windows need a repaint: what they show changed (then dirty is set too)
    // or the painter has a rainbow cell on screen, which animates.
    bool reread();
    [[nodiscard]] bool battle_on() const noexcept { return battle_on_; }

private:
    void publish_battle_state();

    OverlayDisplay& display_;
    bool battle_on_;
    std::optional<win32::FileStamp> shown_stamp_; // the players file as its rows were last read
};

// Keeps the rows in step with the players file while the battle is on (every 150 ms) and empties
// them once it is off (within 250 ms), calling `request_repaint` whenever a re-read says so.
// Returns promptly once `stop` is requested.
void players_watcher(OverlayDisplay& display, StopSignal& stop, const std::function<void()>& request_repaint);

} // namespace kestrova::overlay
