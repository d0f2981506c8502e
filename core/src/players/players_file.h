#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "players/player_record.h"

namespace kestrova::core {

// The players file text: a pretty-printed JSON array (two-space indent) followed by one line feed.
std::string format_players_file(std::span<const PlayerRecord> records);

// Writes the formatted records to a new file beside `path` and renames it over `path`: readers see
// the old file or the whole new one, and on failure the old file stays and no new file is left.
std::expected<void, std::string> write_players_file(const std::filesystem::path& path,
                                                    std::span<const PlayerRecord> records);

} // namespace kestrova::core
