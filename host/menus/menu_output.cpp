/*
 * Prints prompts through log_message and builds numbered menus on top of them. choose_item draws
 * once and passes one typed line to chosen_item; ask_numbered_menu repeats that until an item
 * comes back.
 */
#include "menus/menu_output.h"

#include "log/host_log.h"
#include "menus/menu_rules.h"

namespace kestrova::menus {

void prompt(TextKey key) {
    log_message(tr(key));
}

void prompt_numbered(TextKey key, int count) {
    log_message(tr_numbered(key, count));
}

std::optional<TextKey> choose_item(std::span<const TextKey> items, TextKey choice_prompt) {
    const ConsoleContext console = read_console_context();
    for (std::size_t i = 0; i < items.size(); ++i) {
        print_menu_item(console, static_cast<int>(i + 1), tr(items[i]));
    }
    prompt_numbered(choice_prompt, static_cast<int>(items.size()));
    return chosen_item(read_line(), items);
}

TextKey ask_numbered_menu(TextKey title, std::span<const TextKey> items, TextKey choice_prompt) {
    for (;;) {
        show_header();
        prompt(title);
        // An unrecognised line gives no item, so the header, title and list are drawn again.
        if (const std::optional<TextKey> choice = choose_item(items, choice_prompt)) {
            return *choice;
        }
    }
}

} // namespace kestrova::menus
