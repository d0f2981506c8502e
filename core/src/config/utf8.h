#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::core {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) noexcept;

#ifdef _WIN32
// Strict conversions: an unpaired surrogate or a malformed byte sequence gives nothing.
std::optional<std::string> utf16_to_utf8(std::wstring_view text);
std::optional<std::wstring> utf8_to_utf16(std::string_view text);
#endif

} // namespace kestrova::core
