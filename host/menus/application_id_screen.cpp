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

// Widens byte by byte, which is correct for ASCII only: a multi-byte UTF-8 character would become
// several wrong units.
std::u16string as_utf16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// The last four characters of the ids in use, or why there are none.
std::wstring shown_ids(std::uint8_t publisher) {
    std::wstring ids = application_ids_in_use(publisher);
    if (!ids.empty()) {
        return ids;
    }
    // Reached only when no id can be listed; the core may still have a built-in one, and the text
    // tells the two cases apart.
    return tr(core_has_application_ids(publisher) != 0 ? key::app_ids_built_in : key::app_ids_none);
}

} // namespace

bool application_id_screen(std::uint8_t publisher, TextKey enter_prompt) {
    const PublisherTexts& texts = texts_of(publisher);
    show_header();
    for (const TextKey key : {texts.needed, key::app_id_what_for, texts.where}) {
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
    // the screen is drawn afresh after each step: a step's result stays until the next key
    const auto until_enter = [] {
        menus::prompt(key::press_enter);
        read_line();
    };
    for (;;) {
        show_header();
        menus::prompt(key::app_ids_title);
        for (const PublisherEntry& publisher : all) {
            log_message(tr(texts_of(publisher.byte).label) + L" " + shown_ids(publisher.byte));
        }
        log_message(L"");
        const std::optional<TextKey> choice = menus::choose_item(items, key::enter_range);
        if (choice == key::settings_back) {
            return;
        }
        for (const PublisherEntry& publisher : all) {
            const PublisherTexts& texts = texts_of(publisher.byte);
            if (choice == texts.replace) {
                if (application_id_screen(publisher.byte, key::app_id_enter_settings)) {
                    until_enter();
                }
            } else if (choice == texts.clear) {
                clear_application_ids(publisher.byte);
                menus::prompt(key::app_ids_cleared);
                until_enter();
            }
        }
    }
}

} // namespace kestrova
