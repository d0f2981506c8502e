#include "menus/menu_output.h"

#include "console/console_text.h"
#include "log/host_log.h"

namespace kestrova::menus {

void prompt(TextKey key) {
    log_message(tr(key));
}

void print_numbered_item(const ConsoleContext& console, int n, std::wstring_view text) {
    if (console.usable()) {
        print_menu_item(console, n, text);
        return;
    }
    log_message(menu_tag(n) + L" " + std::wstring(text));
}

} // namespace kestrova::menus
