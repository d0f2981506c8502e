/*
 * Lists one publisher's regions and repeats the prompt until a listed number is typed, so the
 * screen cannot be left without a region.
 */
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/settings.h"

namespace kestrova {

void region_screen(const PublisherEntry& publisher) {
    menus::prompt(key::choose_region);
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < publisher.regions.size(); ++i) {
        print_menu_item(console, static_cast<int>(i) + 1, publisher.regions[i].label);
    }

    std::optional<std::string_view> code;
    while (!code) {
        menus::prompt_numbered(key::enter_listed, static_cast<int>(publisher.regions.size()));
        code = menus::region_choice(read_line(), publisher);
    }
    write_config_string(publisher.region_config_key, *code);
    // Exports the code for the current run; on a later one run_setup exports the stored code
    // without asking.
    export_region(publisher, *code);
    show_header();
}

} // namespace kestrova
