#include "overlay/players_watcher.h"

#include <chrono>
#include <thread>

#include "overlay/battle_state.h"
#include "overlay/player_row.h"

namespace kestrova::overlay {
namespace {

constexpr auto in_battle_period = std::chrono::milliseconds(150);
constexpr auto out_of_battle_period = std::chrono::milliseconds(250);
// short slices, so that a stopping overlay never waits a whole period for its watcher
constexpr auto stop_check = std::chrono::milliseconds(25);

void sleep_unless_stopped(const OverlayDisplay& display, std::chrono::milliseconds period) {
    for (auto slept = std::chrono::milliseconds(0); slept < period && display.stop.load() == 0;
         slept += stop_check) {
        std::this_thread::sleep_for(stop_check);
    }
}

} // namespace

void players_watcher(OverlayDisplay& display, const std::function<void()>& request_repaint) {
    while (display.stop.load() == 0) {
        bool changed = false;
        const bool battle_on = has_live_recording_or_unset(display.recording_folder);
        if (battle_on && is_regular_file(display.players_file)) {
            // the file is rewritten while we read it at times; a failed read keeps what is shown
            if (std::optional<PlayerRows> rows = read_players_file(display.players_file)) {
                display.replace_rows(std::move(*rows));
                changed = true;
            }
        } else {
            changed = display.clear_rows();
        }
        if (changed) {
            display.dirty.store(1);
            request_repaint();
        }
        sleep_unless_stopped(display, battle_on ? in_battle_period : out_of_battle_period);
    }
}

} // namespace kestrova::overlay
