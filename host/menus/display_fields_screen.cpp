#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "overlay/overlay_thread.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

struct FieldItem {
    int n;
    TextKey label;
    DisplayField field;
};

constexpr FieldItem field_items[] = {
    {1, key::display_field_nickname, DisplayField::nickname},
    {2, key::display_field_tank, DisplayField::tank},
    {3, key::display_field_battles, DisplayField::battles},
    {4, key::display_field_winrate, DisplayField::win_rate},
    {5, key::display_field_avgdamage, DisplayField::average_damage},
    {6, key::display_field_smart_mode, DisplayField::smart_display},
};

void print_items(const DisplayFields& fields) {
    const ConsoleContext console = read_console_context();
    for (const FieldItem& item : field_items) {
        const bool picked_automatically =
            item.field == DisplayField::nickname || item.field == DisplayField::tank;
        if (picked_automatically && !menus::nickname_and_tank_offered(fields)) {
            continue;
        }
        print_toggle_item(console, item.n, tr(item.label), fields[item.field]);
    }
    print_menu_item(console, 7, tr(key::settings_back));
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
