#pragma once

// What the overlay knows before it draws: its files, the rows of the players file with the status
// message, and the display settings. The watcher thread writes the rows and the status; the
// overlay thread reads them for painting and owns everything else.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "overlay/overlay_launch.h"
#include "overlay/player_row.h"
#include "overlay/table_model.h"

namespace kestrova::overlay {

struct RowsSnapshot {
    PlayerRows rows;
    std::wstring status_message;
};

enum class BattleSeen : std::uint8_t { not_yet, on, off };

class OverlayDisplay {
public:
    std::wstring players_file;
    std::wstring recording_folder;
    std::wstring settings_file;

    SortMode sort_mode = SortMode::client;
    int nick_length = 24;
    ColumnSet columns = columns_of(DisplayFields{});
    bool smart_display = false;
    bool met_before = true;  // the marker beside the nickname
    bool win_chance = false; // the allies' header gives their win chance
    // as the pipeline gives it with the players file (the launch, then a message when the file is
    // replaced); nothing when unknown
    std::optional<double> allies_win_chance;
    bool session_row = true; // the allies' row of the session's figures, below the averages
    std::wstring session_line;

    std::atomic<std::uint8_t> dirty{0};
    // set by the painter while a rainbow cell is on screen: the overlay thread's rainbow timer runs then
    std::atomic<bool> animated{false};
    // the watcher's last look at the recording folder, for the timer and the painter, which would
    // otherwise each look again: under Wine a look-up of a folder the battle has taken away
    // searches the folder above it
    std::atomic<BattleSeen> battle_seen{BattleSeen::not_yet};

    // A consistent copy of the rows and the status message, for one paint.
    [[nodiscard]] RowsSnapshot snapshot() const;
    // The watcher's swap: the status message goes once rows have arrived. True when what is shown
    // changed, false for a re-read of the same rows.
    bool replace_rows(PlayerRows rows);
    // True when there were rows to clear.
    bool clear_rows();
    // Whether a battle is on, as the watcher last saw it; a look of its own before the watcher's first.
    [[nodiscard]] bool battle_on() const;

    void set_status_message(std::wstring message);

private:
    mutable std::mutex rows_mutex_;
    PlayerRows rows_;
    std::wstring status_message_;
};

// Fills the display from the launch record and config.json, and reads the players file once.
void load_display_settings(OverlayDisplay& display, const OverlayLaunch& launch);

// Reads the players file; nothing when it cannot be read or does not parse.
std::optional<PlayerRows> read_players_file(const std::wstring& path);

} // namespace kestrova::overlay
