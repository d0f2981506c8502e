#include "menus/menu_output.h"
#include "menus/menu_rules.h"
#include "menus/menus.h"
#include "settings/settings.h"

namespace kestrova {

void language_screen() {
    show_header();
    const ConsoleContext console = read_console_context();
    write_console(console, tr(key::press_to_select_language) + L"\r\n");
    // the language names are the same in every language, so that anyone finds their own
    print_tag_line(L"[1]", L" English");
    print_tag_line(L"[2]", L" Русский");
    print_tag_line(L"[3]", L" Українська");
    write_console(console, L"\r\n");

    std::optional<Language> choice;
    while (!choice) {
        menus::prompt(key::enter_123);
        choice = menus::language_choice(read_line());
    }
    set_language(*choice);
    show_header();
}

void region_screen(const PublisherEntry& publisher) {
    menus::prompt(key::choose_region);
    for (std::size_t i = 0; i < publisher.regions.size(); ++i) {
        print_tag_line(L"[" + std::to_wstring(i + 1) + L"]", publisher.regions[i].label);
    }

    std::optional<std::string_view> code;
    while (!code) {
        menus::prompt(key::enter_123);
        code = menus::region_choice(read_line(), publisher);
    }
    write_config_string(publisher.region_config_key, *code);
    export_region(publisher, *code);
    show_header();
}

} // namespace kestrova
