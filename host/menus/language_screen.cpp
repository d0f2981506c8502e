/*
 * Lists the languages, asks until language_choice recognises the line, then applies the choice and
 * draws the header again.
 */
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/settings.h"

namespace kestrova {

void language_screen() {
    show_header();
    const ConsoleContext console = read_console_context();
    write_console(console, tr(key::press_to_select_language) + L"\r\n");
    for (std::size_t i = 0; i < menus::language_items.size(); ++i) {
        print_menu_item(console, static_cast<int>(i) + 1, menus::language_items[i].name);
    }
    write_console(console, L"\r\n");

    std::optional<Language> choice;
    // A line that is no item number repeats only the prompt, not the list; once the loop ends,
    // choice holds a value for the dereference below.
    while (!choice) {
        menus::prompt_numbered(key::enter_listed, static_cast<int>(menus::language_items.size()));
        choice = menus::language_choice(read_line());
    }
    set_language(*choice);
    show_header();
}

} // namespace kestrova
