#pragma once

#include <string>
#include <string_view>

namespace kestrova::text {

// Lowercases UTF-8 text for comparing nicknames regardless of letter case: full Unicode lowercasing
// (U+0130 becomes "i" followed by U+0307) with the final sigma rule, from tables generated out of
// Python's Unicode data (scripts/make-unicode-tables), so that it agrees with str.lower(). Bytes that
// are not UTF-8 are copied as they are.
std::string to_lower_unicode(std::string_view utf8);

// The simple lowercase mapping of one code point (itself when it has none).
char32_t to_lower_code_point(char32_t c);

} // namespace kestrova::text
