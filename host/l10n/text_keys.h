#pragma once

// Names of every text the host shows or logs. A key is a process-wide constant; lookups compare its
// content, so a TextKey made from any other string simply finds nothing.

#include <cstddef>
#include <string_view>

namespace kestrova {

struct TextKey {
    std::wstring_view name;

    friend constexpr bool operator==(TextKey, TextKey) = default;
};

namespace key {

// Language, client and region screens
inline constexpr TextKey press_to_select_language{L"press_to_select_language"};
inline constexpr TextKey choose_client{L"choose_client"};
inline constexpr TextKey client1{L"client1"};
inline constexpr TextKey client2{L"client2"};
inline constexpr TextKey client3{L"client3"};
inline constexpr TextKey client1_line{L"client1_line"};
inline constexpr TextKey client2_line{L"client2_line"};
inline constexpr TextKey client3_line{L"client3_line"};
inline constexpr TextKey enter_123{L"enter_123"};
inline constexpr TextKey invalid_input_try_again{L"invalid_input_try_again"};
inline constexpr TextKey choose_region{L"choose_region"};
inline constexpr TextKey region_eu{L"region_eu"};
inline constexpr TextKey region_na{L"region_na"};
inline constexpr TextKey region_asia{L"region_asia"};

// Replays folder setup and the Run report
inline constexpr TextKey search_replays{L"search_replays"};
inline constexpr TextKey cannot_auto_find_replays_dir{L"cannot_auto_find_replays_dir"};
inline constexpr TextKey enter_replays_path_manually{L"enter_replays_path_manually"};
inline constexpr TextKey folder_not_exists_try_again{L"folder_not_exists_try_again"};
inline constexpr TextKey accepted_path{L"accepted_path"};
inline constexpr TextKey found_replays_dir{L"found_replays_dir"};
inline constexpr TextKey found_active_recording_folder{L"found_active_recording_folder"};
inline constexpr TextKey active_folder_not_found{L"active_folder_not_found"};
inline constexpr TextKey normal_if_not_in_battle{L"normal_if_not_in_battle"};
inline constexpr TextKey will_monitor{L"will_monitor"};
inline constexpr TextKey working_dir{L"working_dir"};
inline constexpr TextKey inspector_builtin{L"inspector_builtin"};
inline constexpr TextKey hotkeys{L"hotkeys"};
inline constexpr TextKey get_players{L"get_players"};
inline constexpr TextKey overlay_toggle{L"overlay_toggle"};
inline constexpr TextKey opacity{L"opacity"};
inline constexpr TextKey scale{L"scale"};
inline constexpr TextKey exit{L"exit"};
inline constexpr TextKey cannot_find_replays_dir{L"cannot_find_replays_dir"};
inline constexpr TextKey possible_reasons{L"possible_reasons"};
inline constexpr TextKey reason_game_not_installed{L"reason_game_not_installed"};
inline constexpr TextKey reason_game_never_launched{L"reason_game_never_launched"};
inline constexpr TextKey reason_non_standard_install{L"reason_non_standard_install"};
inline constexpr TextKey reason_insufficient_permissions{L"reason_insufficient_permissions"};

// Main menu, settings and About
inline constexpr TextKey main_menu_title{L"main_menu_title"};
inline constexpr TextKey menu_run{L"menu_run"};
inline constexpr TextKey menu_settings{L"menu_settings"};
inline constexpr TextKey menu_about{L"menu_about"};
inline constexpr TextKey menu_exit{L"menu_exit"};
inline constexpr TextKey enter_choice_main{L"enter_choice_main"};
inline constexpr TextKey settings_title{L"settings_title"};
inline constexpr TextKey settings_change_sort_mode{L"settings_change_sort_mode"};
inline constexpr TextKey settings_nick_length{L"settings_nick_length"};
inline constexpr TextKey settings_display_fields{L"settings_display_fields"};
inline constexpr TextKey settings_change_region{L"settings_change_region"};
inline constexpr TextKey settings_change_language{L"settings_change_language"};
inline constexpr TextKey settings_back{L"settings_back"};
inline constexpr TextKey enter_choice{L"enter_choice"};
inline constexpr TextKey sort_mode_title{L"sort_mode_title"};
inline constexpr TextKey sort_mode_client{L"sort_mode_client"};
inline constexpr TextKey sort_mode_winrate{L"sort_mode_winrate"};
inline constexpr TextKey sort_mode_avg{L"sort_mode_avg"};
inline constexpr TextKey sort_mode_battles{L"sort_mode_battles"};
inline constexpr TextKey enter_choice_1_4{L"enter_choice_1_4"};
inline constexpr TextKey nick_length_prompt{L"nick_length_prompt"};
inline constexpr TextKey display_fields_title{L"display_fields_title"};
inline constexpr TextKey display_field_nickname{L"display_field_nickname"};
inline constexpr TextKey display_field_tank{L"display_field_tank"};
inline constexpr TextKey display_field_battles{L"display_field_battles"};
inline constexpr TextKey display_field_winrate{L"display_field_winrate"};
inline constexpr TextKey display_field_avgdamage{L"display_field_avgdamage"};
inline constexpr TextKey display_field_smart_mode{L"display_field_smart_mode"};
inline constexpr TextKey display_field_enabled{L"display_field_enabled"};
inline constexpr TextKey display_field_disabled{L"display_field_disabled"};
inline constexpr TextKey display_fields_instructions{L"display_fields_instructions"};
inline constexpr TextKey about_description{L"about_description"};
inline constexpr TextKey about_usage_header{L"about_usage_header"};
inline constexpr TextKey about_usage_1{L"about_usage_1"};
inline constexpr TextKey about_usage_2{L"about_usage_2"};
inline constexpr TextKey about_usage_3{L"about_usage_3"};
inline constexpr TextKey about_hotkeys_header{L"about_hotkeys_header"};
inline constexpr TextKey about_hotkey_f1{L"about_hotkey_f1"};
inline constexpr TextKey about_hotkey_f2{L"about_hotkey_f2"};
inline constexpr TextKey about_hotkey_f3f4{L"about_hotkey_f3f4"};
inline constexpr TextKey about_hotkey_scale{L"about_hotkey_scale"};
inline constexpr TextKey about_hotkey_exit{L"about_hotkey_exit"};
inline constexpr TextKey about_author_info{L"about_author_info"};
inline constexpr TextKey about_replay_warning{L"about_replay_warning"};
inline constexpr TextKey press_enter{L"press_enter"};
inline constexpr TextKey author_label{L"author_label"};
inline constexpr TextKey contact_label{L"contact_label"};

// Start-up
inline constexpr TextKey critical_replay_path_error{L"critical_replay_path_error"};
inline constexpr TextKey closing_in_10s{L"closing_in_10s"};
inline constexpr TextKey failed_register_hotkeys{L"failed_register_hotkeys"};

// Capture and export
inline constexpr TextKey hotkey_capture_pressed{L"hotkey_capture_pressed"};
inline constexpr TextKey start_players_fetch{L"start_players_fetch"};
inline constexpr TextKey using_recording_folder{L"using_recording_folder"};
inline constexpr TextKey trying_extract_from{L"trying_extract_from"};
inline constexpr TextKey cannot_copy_data{L"cannot_copy_data"};
inline constexpr TextKey check_items{L"check_items"};
inline constexpr TextKey are_you_in_battle{L"are_you_in_battle"};
inline constexpr TextKey file_locked{L"file_locked"};
inline constexpr TextKey have_permissions{L"have_permissions"};
inline constexpr TextKey export_error{L"export_error"};
inline constexpr TextKey fetch_failed{L"fetch_failed"};
inline constexpr TextKey file_written{L"file_written"};
inline constexpr TextKey annotated_author_in{L"annotated_author_in"};
inline constexpr TextKey trying_open_file{L"trying_open_file"};
inline constexpr TextKey retry_open_file{L"retry_open_file"};
inline constexpr TextKey file_opened_for_read{L"file_opened_for_read"};
inline constexpr TextKey bytes_read{L"bytes_read"};
inline constexpr TextKey magic_number{L"magic_number"};
inline constexpr TextKey magic_number_ok{L"magic_number_ok"};
inline constexpr TextKey invalid_magic{L"invalid_magic"};
inline constexpr TextKey insufficient_data_for_magic{L"insufficient_data_for_magic"};
inline constexpr TextKey open_recording_failed{L"open_recording_failed"};
inline constexpr TextKey switched_to_file{L"switched_to_file"};
inline constexpr TextKey file_saved{L"file_saved"};
inline constexpr TextKey finalize_error{L"finalize_error"};
inline constexpr TextKey auto_new_battle{L"auto_new_battle"};
inline constexpr TextKey auto_players_received{L"auto_players_received"};
inline constexpr TextKey auto_export_error{L"auto_export_error"};
inline constexpr TextKey auto_copy_failed{L"auto_copy_failed"};

// Overlay
inline constexpr TextKey allies_title{L"allies_title"};
inline constexpr TextKey enemies_title{L"enemies_title"};
inline constexpr TextKey hdr_nick{L"hdr_nick"};
inline constexpr TextKey hdr_tank{L"hdr_tank"};
inline constexpr TextKey hdr_battles{L"hdr_battles"};
inline constexpr TextKey hdr_win_rate{L"hdr_win_rate"};
inline constexpr TextKey hdr_avg_damage{L"hdr_avg_damage"};
inline constexpr TextKey averages_label{L"averages_label"};
inline constexpr TextKey not_available{L"not_available"};
inline constexpr TextKey not_in_battle{L"not_in_battle"};
inline constexpr TextKey overlay_toggled{L"overlay_toggled"};
inline constexpr TextKey overlay_no_players_json{L"overlay_no_players_json"};

} // namespace key

// How many keys the table holds; every language defines a text for each of them.
inline constexpr std::size_t text_key_count = 129;

} // namespace kestrova
