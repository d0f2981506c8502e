/*
 * Keeps showing the top menu and runs the chosen screen. A run_setup that ends in ready is the one
 * way back to the caller, with the context filled; the other screens come back here, and exit ends
 * the process.
 */
#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"

namespace kestrova {

void main_menu(PipelineContext& context, overlay::OverlayThread& overlay) {
    constexpr TextKey items[] = {key::menu_run, key::menu_settings, key::menu_about, key::menu_exit};
    for (;;) {
        switch (menus::ask_numbered_menu(key::main_menu_title, items, key::enter_listed)) {
        case key::menu_run:
            show_header();
            switch (run_setup(context, overlay)) {
            case RunSetup::ready:
                return;
            case RunSetup::back_to_menu:
                // Continues the outer loop, so the menu returns at once; the break below leaves
                // only the inner switch and reaches the error prompts, which wait for Enter.
                continue;
            case RunSetup::no_replays_folder:
                break;
            }
            menus::prompt(key::critical_replay_path_error);
            menus::prompt(key::press_enter);
            read_line();
            break;
        case key::menu_settings:
            settings_menu(context, overlay);
            break;
        case key::menu_about:
            about_screen();
            break;
        case key::menu_exit:
            exit_program();
        default:
            break;
        }
    }
}

} // namespace kestrova
