/*
 * Gives the screens their prompts and one showing of a numbered menu. Repeating after an invalid
 * answer is left to the caller.
 */
#include "menus/menu_output.h"

#include "log/host_log.h"
#include "menus/menu_rules.h"

namespace kestrova::menus {

void prompt(TextKey key) {
    log_message(tr(key));
}

// Only one digit is accepted as an answer, so items after the ninth could not be chosen.
std::optional<int> ask_numbered_menu(TextKey title, std::span<const TextKey> items, TextKey choice_prompt) {
    show_header();
    prompt(title);
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < items.size(); ++i) {
        print_menu_item(console, static_cast<int>(i + 1), tr(items[i]));
    }
    prompt(choice_prompt);
    return numbered_choice(read_line(), static_cast<int>(items.size()));
}

} // namespace kestrova::menus
