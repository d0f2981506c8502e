/*
 * Shows the settings menu until the back item is chosen and hands each choice to a screen or, for
 * the hotkeys, flips the stored value directly. The sort mode, nickname length and history screens
 * read one line and return, while the display fields and application id screens loop on their own.
 * A new sort mode or nickname length is both stored and posted to the overlay, so it reaches a
 * running overlay as well as later runs. Opening the history page first writes it through the core
 * and then passes it to the default program.
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include <kestrova/core.h>

#include "log/data_folder.h"
#include "log/host_log.h"
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "overlay/overlay_messages.h"
#include "settings/hotkey_settings.h"
#include "settings/settings.h"
#include "win32/shell_open.h"

namespace kestrova {
namespace {

// Points into the string's own buffer without copying, so the result is valid only while text
// lives and is not modified.
const char16_t* as_utf16(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");
    return reinterpret_cast<const char16_t*>(text.c_str());
}

} // namespace

void settings_menu(PipelineContext& context, overlay::OverlayThread& overlay) {
    for (;;) {
        // the hotkeys and history items name the choice in force; choosing hotkeys switches to the other
        const HotkeyScope scope = read_hotkey_scope();
        const TextKey history_item =
            load_battle_history() ? key::settings_battle_history : key::settings_battle_history_off;
        // The position here is the number the player types, but the menu returns the key, so items
        // can be reordered without touching the switch. An item with two states needs a case for
        // both of its keys.
        const TextKey items[] = {key::settings_change_region,
                                 key::settings_change_language,
                                 key::settings_change_sort_mode,
                                 key::settings_nick_length,
                                 key::settings_display_fields,
                                 key::settings_application_ids,
                                 scope == HotkeyScope::always ? key::settings_hotkeys_always
                                                              : key::settings_hotkeys_game_in_front,
                                 history_item,
                                 key::settings_back};
        switch (menus::ask_numbered_menu(key::settings_title, items, key::enter_choice)) {
        case key::settings_change_region:
            clear_screen();
            // Each publisher with a choice of region gets its own screen in turn, whichever client
            // is in use.
            for (const PublisherEntry& publisher : publishers()) {
                if (publisher.chooses_region()) {
                    region_screen(publisher);
                }
            }
            break;
        case key::settings_change_language:
            clear_screen();
            language_screen();
            break;
        case key::settings_change_sort_mode:
            sort_mode_screen(context, overlay);
            break;
        case key::settings_nick_length:
            nick_length_screen(overlay);
            break;
        case key::settings_display_fields:
            clear_screen();
            display_fields_screen(overlay);
            break;
        case key::settings_application_ids:
            application_ids_screen();
            break;
        case key::settings_hotkeys_always:
        case key::settings_hotkeys_game_in_front:
            // Flips the scope read at the top of this pass; the next pass reads the stored value
            // again and shows the other label.
            save_hotkey_scope(scope == HotkeyScope::always ? HotkeyScope::game_in_front
                                                           : HotkeyScope::always);
            break;
        case key::settings_battle_history:
        case key::settings_battle_history_off:
            battle_history_screen();
            break;
        case key::settings_back:
            return;
        default:
            break;
        }
    }
}

void sort_mode_screen(PipelineContext& context, overlay::OverlayThread& overlay) {
    show_header();
    menus::prompt(key::sort_mode_title);
    const ConsoleContext console = read_console_context();
    const TextKey options[] = {key::sort_mode_client, key::sort_mode_winrate, key::sort_mode_avg,
                               key::sort_mode_battles};
    // n is both the typed number and the SortMode value, so options must list the modes in that
    // order and hold at least sort_mode_count entries.
    for (int n = 1; n <= sort_mode_count; ++n) {
        print_choice_item(console, n, tr(options[n - 1]), sort_mode_number(context.sort_mode));
    }
    menus::prompt_numbered(key::enter_choice, sort_mode_count);

    const auto number = menus::numbered_choice(read_line(), sort_mode_count);
    // A line that is no listed number, an empty one included, leaves the sort mode as it is.
    if (!number) {
        return;
    }
    // The context, the stored setting and the overlay all take the new mode; typing 3 stores the
    // text "3".
    context.sort_mode = static_cast<SortMode>(*number);
    write_config_string(config_keys::sort_mode, std::to_string(*number));
    overlay.post(overlay::set_sort_mode(context.sort_mode));
}

void battle_history_screen() {
    show_header();
    menus::prompt(key::battle_history_title);
    menus::prompt(key::battle_history_off_stops);
    const ConsoleContext console = read_console_context();
    const bool on = load_battle_history();
    // The last argument is the number of the state in force, 1 for on and 2 for off; item 3 is an
    // action, so it is never the current one.
    print_choice_item(console, 1, tr(key::battle_history_on), on ? 1 : 2);
    print_choice_item(console, 2, tr(key::battle_history_off), on ? 1 : 2);
    print_choice_item(console, 3, tr(key::battle_history_open_page), on ? 1 : 2);
    menus::prompt_numbered(key::enter_choice, 3);
    const auto number = menus::numbered_choice(read_line(), 3);
    // Comparing an empty optional with 3 is false, and the else branch tests it again, so an
    // unrecognised line saves nothing.
    if (number == 3) {
        open_history_page();
    } else if (number) {
        save_battle_history(*number == 1);
    }
}

void open_history_page() {
    const std::wstring history = history_path();
    const std::wstring page = (std::filesystem::path(get_data_folder()) / L"history.html").wstring();
    // the page of the battles fought last; a history without battles gives the page that says so
    std::uint8_t publisher = 0;
    // The status is dropped: publisher starts at 0 and is passed on whatever this call returns, so
    // the page is requested in either case.
    static_cast<void>(core_history_newest_publisher(as_utf16(history), &publisher));
    std::int64_t battles = 0;
    core_history_result result{};
    // A nonzero status means the page was not written; result.notice then supplies the reason, and
    // nothing is opened.
    if (core_write_history_page(as_utf16(history), publisher, as_utf16(page), &battles, &result) != 0) {
        log_message(tr_filled(key::history_page_not_written,
                              {{L"{why}", reinterpret_cast<const wchar_t*>(result.notice)}}));
        return;
    }
    if (win32::open_with_default_program(page)) {
        log_message(
            tr_filled(key::history_page_opened, {{L"{path}", page}, {L"{n}", std::to_wstring(battles)}}));
    } else {
        log_message(tr_filled(key::history_page_not_opened, {{L"{path}", page}}));
    }
}

void nick_length_screen(overlay::OverlayThread& overlay) {
    show_header();
    menus::prompt(key::nick_length_prompt);
    // An empty line or text without a leading number leaves the length unchanged, while 40 is
    // stored and posted as 24.
    const auto length = menus::nick_length_from_input(read_line());
    if (!length) {
        return;
    }
    write_config_string(config_keys::max_nick_chars, std::to_string(*length));
    overlay.post(overlay::set_nick_length(*length));
}

} // namespace kestrova
