#pragma once

// Names of every text the host shows or logs. A key indexes the row of its three translations in the
// text table, and that table must hold exactly one row per key in this order, so a key without its
// row does not compile.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace kestrova {

enum class TextKey : std::uint16_t {
    // Language, client and region screens
    press_to_select_language,
    choose_client,
    client1,
    client2,
    client3,
    enter_listed,
    choice_or,
    invalid_input_try_again,
    choose_region,

    // Replays folder setup and the Run report
    search_replays,
    cannot_auto_find_replays_dir,
    enter_replays_path_manually,
    folder_not_exists_try_again,
    accepted_path,
    found_replays_dir,
    found_active_recording_folder,
    active_folder_not_found,
    normal_if_not_in_battle,
    will_monitor,
    working_dir,
    inspector_builtin,
    hotkeys,
    get_players,    // {1}: the key held for it
    overlay_toggle, // {1}: the key held for it
    opacity,        // {1}, {2}: the keys held for down and up
    scale,          // {1}: the keys held for it
    hotkey_not_held,
    hotkeys_while_game_in_front,
    exit,
    cannot_find_replays_dir,
    possible_reasons,
    reason_game_not_installed,
    reason_game_never_launched,
    reason_non_standard_install,
    reason_insufficient_permissions,

    // Main menu, settings and About
    main_menu_title,
    menu_run,
    menu_settings,
    menu_about,
    menu_exit,
    settings_title,
    settings_change_sort_mode,
    settings_nick_length,
    settings_display_fields,
    settings_change_region,
    settings_change_language,
    settings_application_ids,
    settings_hotkeys_game_in_front,
    settings_hotkeys_always,
    settings_battle_history, // the item while the history is on
    settings_battle_history_off,
    battle_history_title,
    battle_history_on,
    battle_history_off,
    battle_history_off_stops, // what the history's being off also stops
    battle_history_open_page, // Settings > Battle history: write history.html and open it
    history_page_opened,      // {path}, {n}: battles on it
    history_page_not_opened,  // {path}: written, but no program opened it
    history_page_not_written, // {why}: the core's one line
    settings_back,
    enter_choice,
    sort_mode_title,
    sort_mode_client,
    sort_mode_winrate,
    sort_mode_avg,
    sort_mode_battles,
    nick_length_prompt,
    display_fields_title,
    display_field_nickname,
    display_field_tank,
    display_field_battles,
    display_field_winrate,
    display_field_avgdamage,
    display_field_smart_mode,
    display_field_tank_statistics,
    display_field_met_before,
    display_field_session_row,
    display_field_win_chance,
    display_field_rating,
    display_field_tank_rating,
    display_field_enabled,
    display_field_disabled,
    display_fields_instructions,
    display_field_needs_history, // beside the items that show nothing while the history is off
    about_description,
    about_usage_header,
    about_usage_1,
    about_usage_2,
    about_usage_3,
    about_hotkeys_header,
    about_hotkey_f1,
    about_hotkey_f2,
    about_hotkey_f3f4,
    about_hotkey_scale,
    about_hotkey_exit,
    about_author_info,
    about_replay_warning,
    press_enter,
    author_label,
    contact_label,

    // The application id screen and the settings' "Application ids"
    app_id_needed_wg,
    app_id_needed_lesta,
    app_id_what_for,
    app_id_where_wg,
    app_id_where_lesta,
    app_id_enter,
    app_id_enter_settings,
    app_id_malformed,
    app_id_checking,
    app_id_refused,
    app_id_unchecked,
    app_id_accepted,
    app_ids_title,
    app_ids_wargaming,
    app_ids_lesta,
    app_ids_none,
    app_ids_built_in,
    app_ids_replace_wg,
    app_ids_replace_lesta,
    app_ids_clear_wg,
    app_ids_clear_lesta,
    app_ids_cleared,
    enter_range,

    // Start-up
    critical_replay_path_error,
    closing_in_10s,
    failed_register_hotkeys,

    // Capture and export
    hotkey_capture_pressed,
    start_players_fetch,
    using_recording_folder,
    trying_extract_from,
    cannot_copy_data,
    check_items,
    are_you_in_battle,
    file_locked,
    have_permissions,
    export_error,
    fetch_failed,
    app_id_refused_what_to_do,
    app_id_missing_what_to_do,
    app_id_refused_status,
    service_unreachable_what_to_do,
    service_unreachable_status,
    file_written,
    annotated_author_in,
    trying_open_file,
    retry_open_file,
    file_opened_for_read,
    bytes_read,
    magic_number,
    magic_number_ok,
    invalid_magic,
    insufficient_data_for_magic,
    open_recording_failed,
    switched_to_file,
    file_saved,
    finalize_error,
    auto_new_battle,
    auto_players_received,
    auto_export_error,
    auto_copy_failed,
    live_file_ended,
    already_fetching,
    roster_complete_after_tries,
    roster_incomplete_after_tries,

    // The battle history and the session
    history_set_aside,   // {why}: the core's line, which names the file it was set aside as
    history_not_kept,    // {why}: the core's line
    session_line,        // {battles} and {wins} counted, {p} the wins' percent, {d} average damage
    session_unavailable, // the author's statistics cannot be had
    win_chance_k_default,
    win_chance_k_fitted, // {k}, fitted on {battles}
    session_battles,     // counted (tr_count): one|few|many
    session_wins,        // counted
    fitted_on_battles,   // counted, as win_chance_k_fitted's {battles} says it
    session_new_account, // {a}: the account, its publisher and region, whose battle starts a new session
    session_page_title,  // session.html, the page for streaming software
    session_page_battles,
    session_page_wins,
    session_page_win_rate,
    session_page_avg_damage,
    session_page_not_written, // {path}, {error}: logged once

    // Overlay
    allies_title,
    enemies_title,
    hdr_nick,
    hdr_tank,
    hdr_battles,
    hdr_win_rate,
    hdr_avg_damage,
    hdr_tank_battles,
    hdr_tank_win_rate,
    hdr_rating,
    hdr_tank_rating,
    averages_label,
    not_available,
    not_in_battle,
    overlay_toggled,
    overlay_no_players_json,
    rows_left_out,     // {n}: how many players a table too tall for the screen leaves out
    win_chance_header, // {p}: the allies' win chance in whole percent

    already_running,

    count // not a text: new keys go above it
};

inline constexpr std::size_t text_key_count = std::to_underlying(TextKey::count);

// Call sites name keys as key::menu_run.
namespace key {
using enum TextKey;
} // namespace key

} // namespace kestrova
