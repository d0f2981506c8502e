#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "players/player_record.h"

namespace kestrova::core {

// The players file text: a pretty-printed JSON array (two-space indent) followed by one line feed.
std::string format_players_file(std::span<const PlayerRecord> records);

// Creates or truncates `path` and writes the formatted records in one write.
std::expected<void, std::string> write_players_file(const std::filesystem::path& path,
                                                    std::span<const PlayerRecord> records);

} // namespace kestrova::core
