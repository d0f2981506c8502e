#pragma once

// The local player's nickname as the game spells it in its recording folder name, and how it is
// matched against the nicknames in a players file.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kestrova/text/nickname_match.h>

namespace kestrova {

// "recording___<nick>__.wotbreplay..." or "recording_<nick>.wotbreplay" / ".tbreplay" (UTF-8).
// Nothing when the name holds no nickname.
std::optional<std::string> nick_from_recording_folder(std::string_view folder_name);

// nick_key and find_author_nickname: the one rule the core marks the author by as well
using text::find_author_nickname;
using text::nick_key;

} // namespace kestrova
