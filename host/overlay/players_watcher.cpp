#include "overlay/players_watcher.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "capture/recording_folder.h"
#include "overlay/battle_state.h"
#include "overlay/player_row.h"
#include "win32/file_system.h"
#include "win32/folder_changes.h"

namespace kestrova::overlay {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds in_battle_period{150};
constexpr milliseconds out_of_battle_period{250};

// The reports that concern what the overlay shows: the players file's own folder (other files
// there, the log above all, are told apart by name), and the recording folder's, which reports the
// live recording's going, watched where `battle_watch_target` says, so that the game may remove it
// while the overlay runs; Wine then reports the folder's removal, and Windows also the file's.
class PlayersChanges {
public:
    explicit PlayersChanges(const OverlayDisplay& display)
        : players_file_(display.players_file), recording_folder_(display.recording_folder) {}

    // Opens what is not watched; true when everything that matters is.
    bool follow() {
        if (!players_file_.empty() && (!players_ || players_->ended())) {
            players_ = win32::FolderChanges::open(players_file_.parent_path(),
                                                  FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                                      FILE_NOTIFY_CHANGE_LAST_WRITE,
                                                  false);
        }
        if (!recording_folder_.empty() && (!battle_ || battle_->ended())) {
            const BattleWatchTarget watched = battle_watch_target(recording_folder_);
            battle_ = win32::FolderChanges::open(
                watched.folder, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, watched.subtree);
        }
        return (players_file_.empty() || players_) && (recording_folder_.empty() || battle_);
    }

    // Waits until a report may concern what is shown, the stop or `deadline`; true for the stop.
    bool wait(StopSignal& stop, Clock::time_point deadline) {
        const std::wstring players_name = players_file_.filename().wstring();
        win32::FolderChanges* const watches[] = {players_.get(), battle_.get()};
        for (;;) {
            const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
            if (left <= milliseconds{0}) {
                return false;
            }
            if (win32::wait_for_changes(stop.event(), watches, left)) {
                return true;
            }
            const bool players = players_ && players_->take().may_concern(players_name);
            const bool battle = battle_ && battle_->take().any();
            if (players || battle) {
                return false;
            }
        }
    }

private:
    fs::path players_file_;
    fs::path recording_folder_;
    std::unique_ptr<win32::FolderChanges> players_;
    std::unique_ptr<win32::FolderChanges> battle_;
};

milliseconds next_look_in(bool notified, milliseconds safety_net, const PlayersWatch& watch) {
    return notified ? safety_net : watch.battle_on() ? in_battle_period : out_of_battle_period;
}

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
    const std::optional<win32::FileStamp> stamp =
        battle_on_ ? win32::regular_file_stamp(display_.players_file) : std::nullopt;
    if (stamp) {
        // the same file as last read holds the rows on screen: nothing to open or parse
        if (stamp != shown_stamp_) {
            ++reads_;
            // the file is rewritten while we read it at times; a failed read keeps what is shown
            if (std::optional<PlayerRows> rows = read_players_file(display_.players_file)) {
                shown_stamp_ = stamp;
                changed = display_.replace_rows(std::move(*rows)) || changed;
            }
        }
    } else {
        shown_stamp_.reset();
        if (display_.clear_rows()) {
            changed = true;
        }
    }
    if (changed) {
        display_.dirty.store(1);
    }
    return changed;
}

void players_watcher(OverlayDisplay& display, StopSignal& stop, const WatcherEvents& events,
                     milliseconds safety_net) {
    PlayersChanges changes(display);
    // watched before the first look, so that nothing between the two goes unreported
    bool notified = changes.follow();
    PlayersWatch watch(display);
    BattleEndCheck battle_end;
    while (!stop.requested()) {
        if (watch.reread() && events.repaint) {
            events.repaint();
        }
        const Clock::time_point now = Clock::now();
        if (battle_end.observe(now, watch.battle_on()) == BattleEndCheck::Outcome::battle_ended &&
            events.battle_ended) {
            events.battle_ended();
        }
        Clock::time_point next = now + next_look_in(notified, safety_net, watch);
        if (const auto due = battle_end.end_due()) {
            next = std::min(next, *due);
        }
        if (changes.wait(stop, next)) {
            return;
        }
        // a watch that ended (its folder went) is opened again before the next look
        notified = changes.follow();
    }
}

} // namespace kestrova::overlay
