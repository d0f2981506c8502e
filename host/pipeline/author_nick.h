#pragma once

// The local player's nickname as the game spells it in its recording folder name, and the loose
// key by which it is matched against the nicknames in a players file.

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// "recording___<nick>__.wotbreplay..." or "recording_<nick>.wotbreplay" / ".tbreplay" (UTF-8).
// Nothing when the name holds no nickname.
std::optional<std::string> nick_from_recording_folder(std::string_view folder_name);

// The ASCII letters and digits of a UTF-8 nickname, lower-cased; every other byte is dropped, so
// "Some_Nick" and "SOME-nick" share the key "somenick".
std::string nick_key(std::string_view nickname);

} // namespace kestrova
