#pragma once

#include <filesystem>
#include <string>

namespace kestrova::core {

// The path as UTF-8 for a message, quoted. Whatever the path holds (an unpaired surrogate on
// Windows, bytes that are not UTF-8 elsewhere) becomes U+FFFD, so the message itself stays valid.
std::string quoted_path(const std::filesystem::path& path);

// The same UTF-8 text without the quotes, e.g. to store the path.
std::string path_text(const std::filesystem::path& path);

} // namespace kestrova::core
