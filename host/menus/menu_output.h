#pragma once

// Small pieces every screen uses: prompts and the numbered menu.

#include <optional>
#include <span>

#include "console/console.h"
#include "l10n/localization.h"

namespace kestrova::menus {

// A prompt also reaches log.txt, so a session can be followed from the log.
void prompt(TextKey key);

// One showing of a numbered menu: the header, the title, the items as "[1]" .. "[n]", the choice
// prompt and the answer; nothing when the line is not one of the numbers.
std::optional<int> ask_numbered_menu(TextKey title, std::span<const TextKey> items, TextKey choice_prompt);

} // namespace kestrova::menus
