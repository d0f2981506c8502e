#pragma once

// Small pieces every screen uses: prompts, and items that fall back to plain logged lines when the
// console cannot be drawn on.

#include <string_view>

#include "console/console.h"
#include "l10n/localization.h"

namespace kestrova::menus {

// A prompt also reaches log.txt, so a session can be followed from the log.
void prompt(TextKey key);

// print_menu_item, or the logged line "[n] text" without colours when the console is unusable.
void print_numbered_item(const ConsoleContext& console, int n, std::wstring_view text);

} // namespace kestrova::menus
