/*
 * Polls the battle state and the players file, and keeps the shared display in step with both.
 * players_watcher loops until it is told to stop; each pass calls PlayersWatch::reread, which
 * compares the file's stamp with the last one read and replaces or clears the rows.
 */
#include "overlay/players_watcher.h"

#include <chrono>

#include "overlay/battle_state.h"
#include "overlay/player_row.h"
#include "win32/file_system.h"

namespace kestrova::overlay {
namespace {

constexpr auto in_battle_period = std::chrono::milliseconds(150);
constexpr auto out_of_battle_period = std::chrono::milliseconds(250);

} // namespace

PlayersWatch::PlayersWatch(OverlayDisplay& display)
    : display_(display), battle_on_(has_live_recording_or_unset(display.recording_folder)) {
    // Published at once, so the display has a battle state before the first reread.
    publish_battle_state();
}

void PlayersWatch::publish_battle_state() {
    display_.battle_seen.store(battle_on_ ? BattleSeen::on : BattleSeen::off);
}

bool PlayersWatch::reread() {
    const bool was_on = battle_on_;
    battle_on_ = has_live_recording_or_unset(display_.recording_folder);
    publish_battle_state();
    bool changed = battle_on_ != was_on;
    // The stamp is taken before the file is read. If the file is rewritten in between, the older
    // stamp is remembered, so the next pass sees a difference and reads again.
    const std::optional<win32::FileStamp> stamp =
        battle_on_ ? win32::regular_file_stamp(display_.players_file) : std::nullopt;
    if (stamp) {
        // the same file as last read holds the rows on screen: nothing to open or parse
        if (stamp != shown_stamp_) {
            // the file is rewritten while we read it at times; a failed read keeps what is shown
            if (std::optional<PlayerRows> rows = read_players_file(display_.players_file)) {
                // Remembered only after a successful read; otherwise a failed one would not be
                // tried again until the file changed.
                shown_stamp_ = stamp;
                changed = display_.replace_rows(std::move(*rows)) || changed;
            }
        }
    } else {
        // The rows are cleared here, so the stamp must go too: otherwise the same file, seen again
        // later, would count as already shown and the table would stay empty.
        shown_stamp_.reset();
        if (display_.clear_rows()) {
            changed = true;
        }
    }
    if (changed) {
        display_.dirty.store(1);
    }
    // Animation alone asks for a repaint but leaves dirty unset, since the content is the same.
    return changed || display_.animated.load();
}

void players_watcher(OverlayDisplay& display, StopSignal& stop,
                     const std::function<void()>& request_repaint) {
    PlayersWatch watch(display);
    while (!stop.requested()) {
        if (watch.reread()) {
            request_repaint();
        }
        // Waiting on the stop signal instead of sleeping lets a stop request cut the pause short.
        if (stop.wait_for(watch.battle_on() ? in_battle_period : out_of_battle_period)) {
            return;
        }
    }
}

} // namespace kestrova::overlay
