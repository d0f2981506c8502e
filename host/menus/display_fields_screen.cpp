/*
 * Shows the display fields as numbered toggles and carries out one typed line per pass. The flags
 * are loaded from the settings, the menu rules work out what the line does to them, and the result
 * is saved and posted to the overlay thread. The loop ends only when the player goes back.
 */
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "overlay/overlay_thread.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

// The switch has no default; smart display breaks out to the last return, so a value outside the
// enum would also get that label.
TextKey label_of(DisplayField field) {
    switch (field) {
    case DisplayField::nickname:
        return key::display_field_nickname;
    case DisplayField::tank:
        return key::display_field_tank;
    case DisplayField::battles:
        return key::display_field_battles;
    case DisplayField::win_rate:
        return key::display_field_winrate;
    case DisplayField::average_damage:
        return key::display_field_avgdamage;
    case DisplayField::tank_statistics:
        return key::display_field_tank_statistics;
    case DisplayField::smart_display:
        break;
    }
    return key::display_field_smart_mode;
}

void print_items(const DisplayFields& fields) {
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < menus::display_field_items.size(); ++i) {
        const DisplayField field = menus::display_field_items[i];
        const bool picked_automatically = field == DisplayField::nickname || field == DisplayField::tank;
        // A skipped item keeps its number, because the numbers come from the array index: with
        // smart display on the screen shows 3 to 7 and 8, and the typed digit still finds the
        // right field.
        if (picked_automatically && !menus::nickname_and_tank_offered(fields)) {
            continue;
        }
        print_toggle_item(console, static_cast<int>(i) + 1, tr(label_of(field)), fields[field]);
    }
    print_menu_item(console, menus::display_fields_back, tr(key::settings_back));
}

} // namespace

void display_fields_screen(overlay::OverlayThread& overlay) {
    for (;;) {
        show_header();
        menus::prompt(key::display_fields_title);
        const DisplayFields fields = load_display_fields();
        print_items(fields);
        menus::prompt(key::display_fields_instructions);

        const std::wstring line = read_line();
        const menus::DisplayFieldsStep step = menus::apply_display_fields_choice(fields, line);
        // Going back returns before anything is saved or posted.
        if (step.back) {
            return;
        }
        if (step.save) {
            save_display_fields(step.fields);
        }
        // The messages carry the flags as they stand after the line, and they are posted in the
        // order the rules give.
        for (const overlay::OverlayMessage& post : menus::display_fields_posts(line, step.fields)) {
            overlay.post(post);
        }
    }
}

} // namespace kestrova
