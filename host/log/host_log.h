#pragma once

// The host's two logging calls. Both append one whole line ("[hh:mm:ss] " + text + CR LF, UTF-8)
// to log.txt in the data folder, opening and closing the file per line with full sharing, because
// the core appends to the same file. Neither ever reports a failure.

#include <string>
#include <string_view>

#include "log/data_folder.h"
#include "log/utf8.h"

namespace kestrova {

// The console voice: the text in its tone's colour on the console (CR LF, no time stamp), the
// line in the debugger output, and the line in log.txt unless it is a banner row. Without a
// usable standard output handle only the debugger line is written.
void log_message(std::wstring_view text) noexcept;

// Technical diagnostics: log.txt only.
void log_to_file(std::wstring_view text) noexcept;

// "[hh:mm:ss] " + text, each field zero-padded to two digits.
std::wstring format_log_line(unsigned hour, unsigned minute, unsigned second, std::wstring_view text);

} // namespace kestrova
