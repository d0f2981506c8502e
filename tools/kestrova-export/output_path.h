#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace kestrova::tools {

// Where the players file goes: the path itself, or the file a symbolic link there names (so that
// the export replaces the file and keeps the link). Refused, with the cause, when what stands there
// is not a regular file (a folder, a device, a pipe) or is the recording itself: the export
// replaces its output whole.
std::expected<std::filesystem::path, std::string> players_output_path(const std::filesystem::path& recording,
                                                                      const std::filesystem::path& players);

} // namespace kestrova::tools
