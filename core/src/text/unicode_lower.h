#pragma once

#include <string>
#include <string_view>

namespace kestrova::core {

// Lowercases UTF-8 text for comparing nicknames regardless of letter case.
//
// Covered: the Unicode lowercase mappings of Latin (Basic, Latin-1 Supplement, Extended-A and -B,
// Extended Additional), Greek and Greek Extended, Cyrillic with its Supplement and Extended-B,
// Armenian, Georgian (Asomtavruli and Mtavruli), the letterlike Ohm, Kelvin and Angstrom signs and
// the fullwidth Latin capitals; U+0130 becomes "i" followed by U+0307, as in full case mapping.
// Not covered: scripts outside that list (they pass through unchanged) and the context rule for
// the final sigma (a capital sigma always becomes U+03C3). Bytes that are not UTF-8 are copied as
// they are.
std::string to_lower_unicode(std::string_view utf8);

// The lowercase counterpart of one code point under the table above (itself when it has none).
char32_t to_lower_code_point(char32_t c);

} // namespace kestrova::core
