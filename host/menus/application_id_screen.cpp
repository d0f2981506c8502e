#include <cstdlib>
#include <vector>

#include <kestrova/core.h>

#include "log/host_log.h"
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/application_ids.h"
#include "settings/publishers.h"

namespace kestrova {

namespace {

// The words of each publisher's id screens, by its tag in the core's publisher list.
struct PublisherTexts {
    std::string_view tag;
    TextKey needed;  // why the id is asked
    TextKey where;   // where a player gets one
    TextKey label;   // the ids in use, "  Wargaming:"
    TextKey replace; // the settings items
    TextKey clear;
};

constexpr PublisherTexts publisher_texts[] = {
    {"wg", key::app_id_needed_wg, key::app_id_where_wg, key::app_ids_wargaming, key::app_ids_replace_wg,
     key::app_ids_clear_wg},
    {"lesta", key::app_id_needed_lesta, key::app_id_where_lesta, key::app_ids_lesta,
     key::app_ids_replace_lesta, key::app_ids_clear_lesta},
};

const PublisherTexts& texts_of(std::uint8_t publisher) {
    const std::string_view tag = publisher_entry(publisher).tag;
    for (const PublisherTexts& texts : publisher_texts) {
        if (texts.tag == tag) {
            return texts;
        }
    }
    std::abort(); // a publisher of the core without its texts here
}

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

bool application_id_screen(std::uint8_t publisher) {
    const PublisherTexts& texts = texts_of(publisher);
    show_header();
    for (const TextKey key : {texts.needed, key::app_id_what_for, texts.where}) {
        menus::prompt(key);
    }
    for (;;) {
        menus::prompt(key::app_id_enter);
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

// Replace each publisher's id, then clear each publisher's ids, then back.
void application_ids_screen() {
    const std::vector<PublisherEntry>& all = publishers();
    std::vector<TextKey> items;
    for (const PublisherEntry& publisher : all) {
        items.push_back(texts_of(publisher.byte).replace);
    }
    for (const PublisherEntry& publisher : all) {
        items.push_back(texts_of(publisher.byte).clear);
    }
    items.push_back(key::settings_back);
    const int count = static_cast<int>(all.size());
    for (;;) {
        show_header();
        menus::prompt(key::app_ids_title);
        for (const PublisherEntry& publisher : all) {
            log_message(tr(texts_of(publisher.byte).label) + L" " + shown_ids(publisher.byte));
        }
        log_message(L"");
        const ConsoleContext console = read_console_context();
        for (std::size_t i = 0; i < items.size(); ++i) {
            print_menu_item(console, static_cast<int>(i + 1), tr(items[i]));
        }
        menus::prompt(key::enter_choice_1_5);
        const int choice = menus::numbered_choice(read_line(), static_cast<int>(items.size())).value_or(0);
        if (choice == 2 * count + 1) {
            return;
        }
        if (choice >= 1 && choice <= count) {
            application_id_screen(all[static_cast<std::size_t>(choice - 1)].byte);
        } else if (choice > count && choice <= 2 * count) {
            clear_application_ids(all[static_cast<std::size_t>(choice - count - 1)].byte);
        }
    }
}

} // namespace kestrova
