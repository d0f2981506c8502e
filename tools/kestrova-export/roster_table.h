#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::tools {

// A compact text table (UTF-8, one line per player) of a players file's JSON text.
std::expected<std::string, std::string> format_roster_table(std::string_view players_json);

// Reads the players file at `path` and formats it.
std::expected<std::string, std::string> roster_table_of_file(const std::filesystem::path& path);

} // namespace kestrova::tools
