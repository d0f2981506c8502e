#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "publisher.h"
#include "win_chance/win_chance.h"

namespace kestrova::core {

// How well the win chance foretold the battles: the report's lines, each ended by a line feed.
std::string format_history_report(std::span<const ScoredBattle> battles);

// The publisher's scored battles of a history file, read without changing the file.
std::expected<std::vector<ScoredBattle>, std::string>
read_scored_battles(const std::filesystem::path& history, Publisher publisher);

} // namespace kestrova::core
