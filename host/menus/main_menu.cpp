#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"

namespace kestrova {

void main_menu(PipelineContext& context) {
    for (;;) {
        show_header();
        menus::prompt(key::main_menu_title);
        const ConsoleContext console = read_console_context();
        menus::print_numbered_item(console, 1, tr(key::menu_run));
        menus::print_numbered_item(console, 2, tr(key::menu_settings));
        menus::print_numbered_item(console, 3, tr(key::menu_about));
        menus::print_numbered_item(console, 4, tr(key::menu_exit));
        menus::prompt(key::enter_choice_main);

        switch (menus::numbered_choice(read_line(), 4).value_or(0)) {
        case 1:
            show_header();
            if (run_setup(context)) {
                return;
            }
            menus::prompt(key::critical_replay_path_error);
            menus::prompt(key::press_enter);
            read_line();
            break;
        case 2:
            settings_menu(context);
            break;
        case 3:
            about_screen();
            break;
        case 4:
            // nothing is held that needs saving: every setting was written when it was chosen
            ::ExitProcess(0);
        default:
            break;
        }
    }
}

} // namespace kestrova
