/*
 * Runs a toggle screen as a loop of load, draw, read, decide and apply. The stored flags are
 * loaded on each pass, so the list shows what the previous line saved. apply_display_fields_choice
 * decides what a line means, and display_fields_posts builds the messages posted to the overlay.
 * The back number ends the loop before anything is saved or posted.
 */
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "overlay/overlay_thread.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

void print_items(const DisplayFields& fields) {
    const ConsoleContext console = read_console_context();
    const bool history = load_battle_history();
    for (std::size_t i = 0; i < menus::display_field_items.size(); ++i) {
        const auto [field, label] = menus::display_field_items[i];
        const bool picked_automatically = field == DisplayField::nickname || field == DisplayField::tank;
        // The number comes from the table position, so a skipped item leaves a gap instead of
        // renumbering the rest; apply_display_fields_choice counts the same way and refuses the
        // skipped numbers.
        if (picked_automatically && !menus::nickname_and_tank_offered(fields)) {
            continue;
        }
        std::wstring shown = tr(label);
        if (!history && menus::needs_battle_history(field)) {
            shown += L" " + tr(key::display_field_needs_history);
        }
        print_toggle_item(console, static_cast<int>(i) + 1, shown, fields[field]);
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
        menus::prompt_numbered(key::display_fields_instructions,
                               static_cast<int>(menus::display_field_items.size()));

        const std::wstring line = read_line();
        const menus::DisplayFieldsStep step = menus::apply_display_fields_choice(fields, line);
        if (step.back) {
            return;
        }
        if (step.save) {
            save_display_fields(step.fields);
        }
        for (const overlay::OverlayMessage& post : menus::display_fields_posts(line, step.fields)) {
            overlay.post(post);
        }
    }
}

} // namespace kestrova
