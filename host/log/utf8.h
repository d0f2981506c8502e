#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// UTF-16 to UTF-8 with the system's code page 65001 conversion; unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

// UTF-8 to UTF-16 with code page 65001; invalid sequences become U+FFFD.
std::wstring from_utf8(std::string_view bytes);

} // namespace kestrova
