#pragma once

#include <cstdio>
#include <string_view>

namespace kestrova::tools {

// Writes UTF-8 text to stdout or stderr. A Windows console gets it through WriteConsoleW, so that
// nicknames show whatever the console code page; pipes and files get the UTF-8 bytes. False when the
// text could not be written in full (a closed stream, a full disk).
[[nodiscard]] bool write_text(std::FILE* stream, std::string_view utf8);

} // namespace kestrova::tools
