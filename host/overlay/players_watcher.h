#pragma once

#include <chrono>
#include <cstddef>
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
    // is off. True when what the windows show changed (dirty is set too), which wants a repaint.
    bool reread();
    [[nodiscard]] bool battle_on() const noexcept { return battle_on_; }
    // How often the players file was read and parsed.
    [[nodiscard]] std::size_t reads() const noexcept { return reads_; }

private:
    void publish_battle_state();

    OverlayDisplay& display_;
    bool battle_on_;
    std::optional<win32::FileStamp> shown_stamp_; // the players file as its rows were last read
    std::size_t reads_ = 0;
};

// What the watcher tells the overlay thread.
struct WatcherEvents {
    std::function<void()> repaint;
    // the battle has been over for BattleEndCheck::end_after: once per battle
    std::function<void()> battle_ended;
};

// Keeps the rows in step with the players file while the battle is on and empties them once it is
// off, woken by the system's reports of changes to the players file and the recording folder, and
// at least every 2 s for what they miss; without those reports it looks every 150 ms in a battle
// and every 250 ms out of one. Returns promptly once `stop` is requested.
// `safety_net` is for tests, which lengthen it to see that the reports alone keep up.
inline constexpr std::chrono::milliseconds watcher_safety_net{2000};
void players_watcher(OverlayDisplay& display, StopSignal& stop, const WatcherEvents& events,
                     std::chrono::milliseconds safety_net = watcher_safety_net);

} // namespace kestrova::overlay
