#pragma once

// How a console message is coloured: decided by the words found in it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

enum class LogTone : std::uint8_t { neutral, error, warning, success };

// The mark a message opens with (U+274C error, U+26A0 warning, U+2705 success), else a case-sensitive
// search for words: error wins over warning, warning over success.
LogTone tone_of(std::wstring_view text) noexcept;

// The console attributes for a tone: the background half of `current` kept, the foreground
// replaced (0x0C error, 0x0E warning, 0x0A success); `current` unchanged for neutral.
std::uint16_t tone_attributes(LogTone tone, std::uint16_t current) noexcept;

// The text as the console shows it: the marks some messages open with (U+274C, U+26A0, U+2705)
// are missing from the classic console's fonts and would show as boxes, so they become "[x]", "[!]"
// and "[ok]". The tone is judged on the text before, and log.txt keeps the marks.
std::wstring console_glyphs(std::wstring_view text);

} // namespace kestrova
