#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/settings.h"

namespace kestrova {

void region_screen() {
    menus::prompt(key::choose_region);
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < menus::region_items.size(); ++i) {
        print_menu_item(console, static_cast<int>(i) + 1, tr(menus::region_items[i].name));
    }

    std::optional<std::string_view> code;
    while (!code) {
        menus::prompt_numbered(key::enter_listed, static_cast<int>(menus::region_items.size()));
        code = menus::region_choice(read_line());
    }
    write_config_string(config_keys::wg_region, *code);
    export_region(*code);
    show_header();
}

} // namespace kestrova
