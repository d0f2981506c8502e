#pragma once

// How a nickname the player's own files give (a recording folder's name) is matched against the
// nicknames of a roster: the host marks the author with it, and the core when the host passes it on.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::text {

// The ASCII letters and digits of a UTF-8 nickname, lower-cased; every other byte is dropped, so
// "Some_Nick" and "SOME-nick" share the key "somenick".
std::string nick_key(std::string_view nickname);

// Which of a players file's nicknames (in record order; nothing for a record without one) is the
// author's: the first spelt exactly as `nick`, else the first equal to it after Unicode lowercasing,
// else the first with the same nick_key. An empty key matches nothing, so an all-Cyrillic folder
// nickname never falls back to "whichever non-ASCII nickname comes first".
std::optional<std::size_t> find_author_nickname(std::span<const std::optional<std::string_view>> nicknames,
                                                std::string_view nick);

} // namespace kestrova::text
