#pragma once

// The host's two logging calls. Both append one whole line ("[hh:mm:ss] " + text + CR LF, UTF-8)
// to log.txt in the data folder, opening and closing the file per line with full sharing, because
// the core appends to the same file. Neither ever reports a failure.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/data_folder.h"
#include "log/utf8.h"

namespace kestrova {

// The console voice: the text in its tone's colour on the console (CR LF, no time stamp), the
// line in the debugger output, and the line in log.txt unless it is a banner row. Without a
// usable standard output handle only the debugger line is written.
void log_message(std::wstring_view text) noexcept;

// The console part of log_message is written by a thread of its own, so that no caller waits on
// the console; the line is in log.txt when log_message returns. Waits until every line logged so
// far is on the console (true), or for `timeout` (false). The screens call it before they draw.
bool wait_for_console_log(std::chrono::milliseconds timeout = std::chrono::seconds(2)) noexcept;

// Technical diagnostics: log.txt only.
void log_to_file(std::wstring_view text) noexcept;

// Appenders of log.txt hold an exclusive lock on this one byte (far beyond any real size, so it
// never blocks a reader) for the single write of each line. On Windows an append-only handle is
// enough to keep lines whole; under Wine it is not, and the lock makes it so.
inline constexpr std::uint64_t log_append_lock_offset = 0x7FFF'FFFF'FFFF'FFFEull;

// "[hh:mm:ss] " + text, each field zero-padded to two digits.
std::wstring format_log_line(unsigned hour, unsigned minute, unsigned second, std::wstring_view text);

} // namespace kestrova
