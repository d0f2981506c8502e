#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>

// Conversions between UTF-8 and UTF-16 under three policies:
//   strict  - anything malformed (an unpaired surrogate, an ill-formed byte sequence) gives nothing;
//   lossy   - each malformed part becomes U+FFFD, as the system's own converters do;
//   WTF-8   - an unpaired surrogate travels as its own three-byte sequence, so that UTF-16 text which
//             is not valid Unicode (Windows file names) survives a round trip through bytes.
// The UTF-16 side is char16_t everywhere, and also wchar_t where wchar_t is a UTF-16 code unit.
namespace kestrova::text {

std::optional<std::string> utf8_from_utf16(std::u16string_view text);
std::string utf8_from_utf16_lossy(std::u16string_view text);
std::string wtf8_from_utf16(std::u16string_view text);

std::optional<std::u16string> utf16_from_utf8(std::string_view text);
std::u16string utf16_from_utf8_lossy(std::string_view text);
// Fails only on bytes that are malformed even for WTF-8; encoded surrogates become code units.
std::optional<std::u16string> utf16_from_wtf8(std::string_view text);

#if WCHAR_MAX == 0xFFFF
std::optional<std::string> utf8_from_utf16(std::wstring_view text);
std::string utf8_from_utf16_lossy(std::wstring_view text);
std::string wtf8_from_utf16(std::wstring_view text);

std::optional<std::wstring> wide_from_utf8(std::string_view text);
std::wstring wide_from_utf8_lossy(std::string_view text);
std::optional<std::wstring> wide_from_wtf8(std::string_view text);
#endif

} // namespace kestrova::text
