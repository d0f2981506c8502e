#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "players/player_record.h"

namespace kestrova::core {

// The records of a players file as the core or the host wrote it, so that a later pass can add to
// them and write the file again. A member of the wrong type refuses the file rather than losing the
// value on the rewrite; members the core does not know are left out.
std::expected<std::vector<PlayerRecord>, std::string> parse_players_file(std::string_view text);
std::expected<std::vector<PlayerRecord>, std::string> read_players_file(const std::filesystem::path& path);

} // namespace kestrova::core
