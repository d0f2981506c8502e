#include "log/host_log.h"
#include "menus/menu_output.h"
#include "menus/menus.h"

namespace kestrova {

void about_screen() {
    show_header();
    log_message(tr(key::about_description));
    log_message(L"");
    for (const TextKey key :
         {key::about_usage_header, key::about_usage_1, key::about_usage_2, key::about_usage_3}) {
        log_message(tr(key));
    }

    // drawn, not logged: it is advice for the reader, not an event (a redirected run logs it as it
    // logs every drawn line)
    if (const std::wstring& warning = tr(key::about_replay_warning); !warning.empty()) {
        write_fragments(read_console_context(), {{warning, console_colour::yellow}, {L"\r\n", std::nullopt}});
    }

    log_message(L"");
    for (const TextKey key : {key::about_hotkeys_header, key::about_hotkey_f1, key::about_hotkey_f2,
                              key::about_hotkey_f3f4, key::about_hotkey_scale, key::about_hotkey_exit}) {
        log_message(tr(key));
    }
    log_message(L"");
    log_message(tr(key::about_author_info));
    log_message(L"");
    log_message(tr(key::press_enter));
    read_line();
}

} // namespace kestrova
