#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::core {

// Writes `text` to a new file beside `path` and renames it over `path`: readers see the old file or
// the whole new one, and on failure the old file stays and no new file is left. `what` names the
// file in the messages ("players file").
std::expected<void, std::string> write_file_whole(const std::filesystem::path& path, std::string_view text,
                                                  std::string_view what);

} // namespace kestrova::core
