#include <kestrova/core.h>

#include "log/host_log.h"
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/application_ids.h"

namespace kestrova {

namespace {

std::u16string as_utf16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// The last four characters of the ids in use, or why there are none.
std::wstring shown_ids(std::uint8_t publisher) {
    std::wstring ids = application_ids_in_use(publisher);
    if (!ids.empty()) {
        return ids;
    }
    return tr(core_has_application_ids(publisher) != 0 ? key::app_ids_built_in : key::app_ids_none);
}

} // namespace

bool application_id_screen(std::uint8_t publisher, TextKey enter_prompt) {
    const bool lesta = publisher == lesta_publisher;
    show_header();
    for (const TextKey key : {lesta ? key::app_id_needed_lesta : key::app_id_needed_wg, key::app_id_what_for,
                              lesta ? key::app_id_where_lesta : key::app_id_where_wg}) {
        menus::prompt(key);
    }
    for (;;) {
        menus::prompt(enter_prompt);
        const std::wstring line = read_line();
        if (line.find_first_not_of(L" \t\r\n") == std::wstring::npos) {
            return false;
        }
        const auto id = typed_application_id(line);
        if (!id) {
            menus::prompt(key::app_id_malformed);
            continue;
        }
        menus::prompt(key::app_id_checking);
        switch (core_check_application_id(as_utf16(*id).c_str(), publisher)) {
        case 0:
            store_application_id(publisher, *id);
            menus::prompt(key::app_id_accepted);
            return true;
        case 1:
            menus::prompt(key::app_id_refused);
            continue;
        default:
            // no answer says nothing about the id: keep it, the next battle shows whether it works
            store_application_id(publisher, *id);
            menus::prompt(key::app_id_unchecked);
            return true;
        }
    }
}

void application_ids_screen() {
    constexpr TextKey items[] = {key::app_ids_replace_wg, key::app_ids_replace_lesta, key::app_ids_clear_wg,
                                 key::app_ids_clear_lesta, key::settings_back};
    for (;;) {
        show_header();
        menus::prompt(key::app_ids_title);
        log_message(tr(key::app_ids_wargaming) + L" " + shown_ids(wargaming_publisher));
        log_message(tr(key::app_ids_lesta) + L" " + shown_ids(lesta_publisher));
        log_message(L"");
        const std::optional<TextKey> choice = menus::choose_item(items, key::enter_range);
        if (!choice) {
            continue;
        }
        // the screen is drawn afresh after each step: a step's result stays until the next key
        const auto until_enter = [] {
            menus::prompt(key::press_enter);
            read_line();
        };
        switch (*choice) {
        case key::app_ids_replace_wg:
        case key::app_ids_replace_lesta:
            if (application_id_screen(*choice == key::app_ids_replace_wg ? wargaming_publisher
                                                                         : lesta_publisher,
                                      key::app_id_enter_settings)) {
                until_enter();
            }
            break;
        case key::app_ids_clear_wg:
        case key::app_ids_clear_lesta:
            clear_application_ids(*choice == key::app_ids_clear_wg ? wargaming_publisher : lesta_publisher);
            menus::prompt(key::app_ids_cleared);
            until_enter();
            break;
        case key::settings_back:
            return;
        default:
            break;
        }
    }
}

} // namespace kestrova
