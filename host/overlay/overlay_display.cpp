/*
 * Keeps the player rows and the status message behind one mutex and fills an OverlayDisplay for a
 * new launch. The members that touch that pair take the lock themselves, so none may call another
 * while holding it: std::mutex is not recursive. load_display_settings copies the launch record,
 * lets stored settings override parts of it, and reads the players file last.
 */
#include "overlay/overlay_display.h"

#include <algorithm>

#include "overlay/battle_state.h"
#include "settings/settings.h"

namespace kestrova::overlay {

RowsSnapshot OverlayDisplay::snapshot() const {
    const std::lock_guard lock(rows_mutex_);
    return {rows_, status_message_};
}

// Equal rows still count as a change when they push out a status message: the result is then true
// and the status is cleared. An empty list never removes the status.
bool OverlayDisplay::replace_rows(PlayerRows rows) {
    const std::lock_guard lock(rows_mutex_);
    const bool status_goes = !rows.empty() && !status_message_.empty();
    if (rows == rows_ && !status_goes) {
        return false;
    }
    rows_ = std::move(rows);
    if (status_goes) {
        status_message_.clear();
    }
    return true;
}

bool OverlayDisplay::clear_rows() {
    const std::lock_guard lock(rows_mutex_);
    if (rows_.empty()) {
        return false;
    }
    rows_.clear();
    return true;
}

// While battle_seen is still not_yet, each call looks at the recording folder itself and does not
// keep the answer.
bool OverlayDisplay::battle_on() const {
    switch (battle_seen.load()) {
    case BattleSeen::on:
        return true;
    case BattleSeen::off:
        return false;
    case BattleSeen::not_yet:
        break;
    }
    return has_live_recording_or_unset(recording_folder);
}

void OverlayDisplay::set_status_message(std::wstring message) {
    const std::lock_guard lock(rows_mutex_);
    status_message_ = std::move(message);
}

std::optional<PlayerRows> read_players_file(const std::wstring& path) {
    const std::optional<std::string> text = read_whole_file(path);
    PlayerRows rows;
    if (!text || !parse_players_file(*text, rows)) {
        return std::nullopt;
    }
    return rows;
}

void load_display_settings(OverlayDisplay& display, const OverlayLaunch& launch) {
    display.players_file = launch.players_file;
    display.recording_folder = launch.recording_folder;
    display.settings_file = launch.settings_file.empty() ? config_path() : launch.settings_file;
    display.set_status_message(launch.status_message);
    display.sort_mode = launch.sort_mode;
    display.columns = launch.columns;
    display.smart_display = false;

    const std::optional<minjson::Value::Object> config = ConfigFile(display.settings_file).read();
    display.nick_length = std::clamp(launch.nick_length, min_nick_chars, max_nick_chars);
    // The stored length counts only when the launch value was out of range: 40 is clamped to 24,
    // differs, and a stored 10 then wins; a launch value of 12 ignores the store.
    if (config && launch.nick_length != display.nick_length) {
        const std::optional<int> stored =
            parse_setting_int(config_string(*config, config_keys::max_nick_chars).value_or(""));
        if (stored && *stored >= min_nick_chars && *stored <= max_nick_chars) {
            display.nick_length = *stored;
        }
    }
    if (config) {
        // what the launch asked for stays where the stored text is too short to say
        DisplayFields launched = with_columns(DisplayFields{}, display.columns);
        launched[DisplayField::smart_display] = display.smart_display;
        const DisplayFields fields =
            display_fields_from(config_string(*config, config_keys::display_fields), launched);
        display.columns = columns_of(fields);
        display.smart_display = fields[DisplayField::smart_display];
        display.met_before = fields[DisplayField::met_before];
        display.win_chance = fields[DisplayField::win_chance];
        display.session_row = fields[DisplayField::session_row];
    }
    display.allies_win_chance = launch.allies_win_chance;
    display.session_line = launch.session_line;
    // Must come after set_status_message, or the status would be set again over rows already
    // loaded. A file that cannot be read or parsed leaves rows and status as they are.
    if (std::optional<PlayerRows> rows = read_players_file(display.players_file)) {
        display.replace_rows(std::move(*rows));
    }
}

} // namespace kestrova::overlay
