#pragma once

// Small pieces every screen uses: prompts and the numbered menu.

#include <optional>
#include <span>

#include "console/console.h"
#include "l10n/localization.h"

namespace kestrova::menus {

// A prompt also reaches log.txt, so a session can be followed from the log.
void prompt(TextKey key);
// A prompt about `count` numbered items (tr_numbered).
void prompt_numbered(TextKey key, int count);

// The items as "[1]" .. "[n]", the choice prompt with their numbers and the answer: the chosen
// item; nothing when the line is not one of the numbers.
std::optional<TextKey> choose_item(std::span<const TextKey> items, TextKey choice_prompt);

// A numbered menu: the header and the title, then choose_item, shown again until the line is one of
// the numbers.
TextKey ask_numbered_menu(TextKey title, std::span<const TextKey> items, TextKey choice_prompt);

} // namespace kestrova::menus
