#pragma once

// The local player's nickname as the game spells it in its recording folder name, and how it is
// matched against the nicknames in a players file.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

// "recording___<nick>__.wotbreplay..." or "recording_<nick>.wotbreplay" / ".tbreplay" (UTF-8).
// Nothing when the name holds no nickname.
std::optional<std::string> nick_from_recording_folder(std::string_view folder_name);

// The ASCII letters and digits of a UTF-8 nickname, lower-cased; every other byte is dropped, so
// "Some_Nick" and "SOME-nick" share the key "somenick".
std::string nick_key(std::string_view nickname);

// Which of a players file's nicknames (in record order; nothing for a record without one) is the
// author's: the first spelt exactly as `nick`, else the first equal to it after Unicode lowercasing,
// else the first with the same nick_key. An empty key matches nothing, so an all-Cyrillic folder
// nickname never falls back to "whichever non-ASCII nickname comes first".
std::optional<std::size_t> find_author_nickname(std::span<const std::optional<std::string_view>> nicknames,
                                                std::string_view nick);

} // namespace kestrova
